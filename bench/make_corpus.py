#!/usr/bin/env python3
"""Builds the benchmark tree: the same files, byte for byte, for the same seed.

About 50,000 files and 1 GB in about 1,000 folders: mostly ASCII source and
logs, some UTF-8 with Chinese text, some GBK, some UTF-16 with a mark, some
binaries with NUL bytes, a few large files and a few files whose UTF-8 is
ill-formed. The words the benchmark looks for are planted at known rates:

  RARE_WORD      ASCII, in about 1 file in 2,500
  COMMON_WORD    ASCII, in most source files
  CASED_WORD     ASCII in mixed case (for -i), in about 1 file in 50
  CHINESE_WORD   in about 1 in 20 of the GBK and of the UTF-8 Chinese files

Usage: make_corpus.py FOLDER [--seed N] [--files N] [--large-mb N]
"""
import argparse
import os
import random
import shutil

RARE_WORD = "xylophage_quartz"
COMMON_WORD = "return"
CASED_WORD = "TimeoutError"
CHINESE_WORD = "数据库连接"

IDENTIFIERS = ("value count index buffer result handle config stream parser token node list map "
               "request response server client session cache table record field offset length "
               "width height width_px total state error status message path folder file name").split()
TYPES = "int long double char bool size_t auto void unsigned std::string".split()
CHINESE = ("我们 系统 文件 搜索 文本 配置 服务器 用户 数据 目录 编码 测试 结果 错误 信息 网络 "
           "时间 程序 开发 版本 更新 安装 路径 窗口 按钮 内容 格式 字符 中文 汉字").split()


def source_line(rng):
    a, b = rng.choice(IDENTIFIERS), rng.choice(IDENTIFIERS)
    kind = rng.random()
    if kind < 0.25:
        return f"    {rng.choice(TYPES)} {a}_{rng.randrange(100)} = {b}({rng.randrange(1000)});\n"
    if kind < 0.40:
        return f"    {COMMON_WORD} {a} + {b};\n"
    if kind < 0.55:
        return f"    if ({a} != {b}) {{ {a}.{b}(); }}\n"
    if kind < 0.70:
        return f"// {a} {b} {rng.choice(IDENTIFIERS)} {rng.choice(IDENTIFIERS)} for the {a}\n"
    if kind < 0.80:
        return "\n"
    return f"static {rng.choice(TYPES)} {a}_{b}(const {rng.choice(TYPES)}& {a});\n"


def log_line(rng):
    level = rng.choice(("INFO", "INFO", "INFO", "DEBUG", "WARN", "ERROR"))
    return (f"2026-{rng.randrange(1, 13):02}-{rng.randrange(1, 29):02} {rng.randrange(24):02}:"
            f"{rng.randrange(60):02}:{rng.randrange(60):02}.{rng.randrange(1000):03} {level} "
            f"[{rng.choice(IDENTIFIERS)}] {rng.choice(IDENTIFIERS)} {rng.choice(IDENTIFIERS)} "
            f"id={rng.randrange(10**9)} took {rng.randrange(5000)} ms\n")


def chinese_line(rng):
    words = [rng.choice(CHINESE) for _ in range(rng.randrange(4, 16))]
    if rng.random() < 0.3:
        words.insert(rng.randrange(len(words)), rng.choice(IDENTIFIERS))
    return "，".join(words) + "。\n"


def pool(rng, make, size):
    return [make(rng) for _ in range(size)]


def text_of(rng, lines, size):
    """About `size` characters from the line pool."""
    count = max(1, size // 40)
    return "".join(rng.choices(lines, k=count))


def plant(rng, text, word):
    at = rng.randrange(len(text) + 1)
    return text[:at] + " " + word + " " + text[at:]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--seed", type=int, default=20261215)
    parser.add_argument("--files", type=int, default=50000)
    parser.add_argument("--large-mb", type=int, default=100, help="size of each of the large files")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    if os.path.exists(args.folder):
        shutil.rmtree(args.folder)
    sources = pool(rng, source_line, 20000)
    logs = pool(rng, log_line, 20000)
    chinese = pool(rng, chinese_line, 5000)

    # About 1,000 folders, up to four levels deep.
    folders = [args.folder]
    while len(folders) < 1000:
        parent = rng.choice(folders[: max(1, len(folders) // 2 + 1)])
        if parent.count(os.sep) - args.folder.count(os.sep) >= 4:
            continue
        folders.append(os.path.join(parent, f"{rng.choice(IDENTIFIERS)}_{len(folders)}"))
    for folder in folders:
        os.makedirs(folder, exist_ok=True)

    total = 0
    for n in range(args.files):
        folder = rng.choice(folders)
        size = int(rng.lognormvariate(8.9, 1.0))  # median about 7 KB
        kind = rng.random()
        if kind < 0.45:
            text, extension, encoding = text_of(rng, sources, size), rng.choice((".c", ".h", ".cpp", ".py")), "ascii"
        elif kind < 0.72:
            text, extension, encoding = text_of(rng, logs, size), ".log", "ascii"
        elif kind < 0.80:
            text, extension, encoding = text_of(rng, chinese, size // 2), ".txt", "utf-8"
        elif kind < 0.87:
            text, extension, encoding = text_of(rng, chinese, size // 2), ".txt", "gbk"
        elif kind < 0.90:
            text, extension, encoding = text_of(rng, sources + chinese, size // 2), ".txt", "utf-16"
        elif kind < 0.99:
            text, extension, encoding = None, rng.choice((".bin", ".dat", ".o")), "binary"
        else:
            text, extension, encoding = text_of(rng, sources, size), ".md", "ill-formed"
        if text is not None:
            if rng.random() < 1 / 2500:
                text = plant(rng, text, RARE_WORD)
            if rng.random() < 1 / 50:
                text = plant(rng, text, rng.choice((CASED_WORD, CASED_WORD.lower(), CASED_WORD.upper())))
            if encoding in ("utf-8", "gbk") and rng.random() < 1 / 20:
                text = plant(rng, text, CHINESE_WORD)
        if encoding == "binary":
            data = bytearray(rng.randbytes(size))
            for _ in range(size // 64):
                data[rng.randrange(size)] = 0
            if rng.random() < 1 / 2500:
                at = rng.randrange(size)
                data[at:at] = RARE_WORD.encode()
            data = bytes(data)
        elif encoding == "utf-16":
            data = b"\xff\xfe" + text.encode("utf-16-le")
        elif encoding == "ill-formed":
            data = text.encode("ascii")
            at = rng.randrange(len(data) + 1)
            data = data[:at] + b"\xc3\x28\xff" + data[at:]
        else:
            data = text.encode(encoding)
        with open(os.path.join(folder, f"f{n}{extension}"), "wb") as out:
            out.write(data)
        total += len(data)

    # A few large files, built from a few megabytes of shuffled blocks.
    for index, (lines, word) in enumerate(((logs, RARE_WORD), (sources, None), (logs, CASED_WORD))):
        blocks = [text_of(rng, lines, 4 << 20).encode("ascii") for _ in range(4)]
        path = os.path.join(rng.choice(folders), f"large{index}.log")
        with open(path, "wb") as out:
            written = 0
            while written < args.large_mb << 20:
                block = rng.choice(blocks)
                out.write(block)
                written += len(block)
            if word is not None:
                out.write(f"\n{word}\n".encode("ascii"))
                written += len(word) + 2
        total += written

    print(f"{args.files + 3} files, {len(folders)} folders, {total / 1e9:.2f} GB in {args.folder}")


if __name__ == "__main__":
    main()
