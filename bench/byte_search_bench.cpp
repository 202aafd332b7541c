// The byte search kernel on its own: a rare word, a common word, a word
// under case folding, and repetitive text that forces the linear fallback
// (a candidate every other byte, each failing), each in 1 MiB of log-like
// text held in memory; the rare word in 16 KiB, the size of a typical
// source file, which stays in the cache; and a Chinese word in 1 MiB of
// Chinese text in UTF-8.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "match/byte_search.h"

namespace {

using textsearch::ByteSearcher;

std::string LogText(std::size_t size) {
    const char* words[] = {"INFO", "request", "served", "in", "ms", "user", "id", "GET", "/api/v1/items",
                           "200", "cache", "miss", "warn", "retry", "session", "closed"};
    std::mt19937 random(42);
    std::string text;
    while (text.size() < size) {
        text += words[random() % std::size(words)];
        text += random() % 12 == 0 ? '\n' : ' ';
    }
    text.resize(size);
    return text;
}

void Search(benchmark::State& state, const std::string& text, const std::string& needle, bool fold) {
    const ByteSearcher searcher(needle, fold);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (auto _ : state) benchmark::DoNotOptimize(searcher.Occurs(bytes, text.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

const std::string kLog = LogText(1 << 20);
const std::string kSmallLog = LogText(16 << 10);
std::string Repeated(const std::string& piece, std::size_t size) {
    std::string text;
    while (text.size() < size) text += piece;
    return text;
}

const std::string kRepetitive = Repeated("ab", 1 << 20);

// Chinese prose in UTF-8, where the bytes that are rare in most files are
// the common ones.
std::string ChineseText(std::size_t size) {
    const char* words[] = {"的", "是", "在", "中文", "文本", "搜索", "文件", "一个", "我们", "，", "。", "数据"};
    std::mt19937 random(7);
    std::string text;
    while (text.size() < size) text += words[random() % std::size(words)];
    return text;
}
const std::string kChinese = ChineseText(1 << 20);

void RareWord(benchmark::State& state) { Search(state, kLog, "xylophage_quartz", false); }
void RareWordSmallFile(benchmark::State& state) { Search(state, kSmallLog, "xylophage_quartz", false); }
// Common words, with a letter that makes the phrase absent: many candidates.
void CommonWords(benchmark::State& state) { Search(state, kLog, "served session useri", false); }
void FoldedWord(benchmark::State& state) { Search(state, kLog, "xylophage_quartz", true); }
void Repetitive(benchmark::State& state) { Search(state, kRepetitive, "baaaa", false); }
void ChineseWord(benchmark::State& state) { Search(state, kChinese, "模型训练", false); }

BENCHMARK(RareWord);
BENCHMARK(RareWordSmallFile);
BENCHMARK(CommonWords);
BENCHMARK(FoldedWord);
BENCHMARK(Repetitive);
BENCHMARK(ChineseWord);

}  // namespace

BENCHMARK_MAIN();
