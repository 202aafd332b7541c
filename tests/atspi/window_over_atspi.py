#!/usr/bin/python3
"""The window as a screen reader meets it over AT-SPI: every control named,
the drop panel a panel, the link a link with an action, and after a search
started through the button's action the results box a read-only multi-line
text whose lines are the hits, with a caret and a selection, and a menu
that its show-menu action opens, whose items are named and whose first
opens the hit on the caret's line through the desktop's launcher.

Usage: window_over_atspi.py TREE OPENED   (the window already running;
       "needle" under TREE in two files, a.txt and b.txt, and not in c.txt;
       the launcher writes what it is given to OPENED)
"""
import os
import sys
import time

import pyatspi
from gi.repository import GLib


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, find, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    fail("no " + what)


def pump_events():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "textsearch":
            return app
    return None


def everything(accessible):
    yield accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from everything(child)


def main():
    tree = sys.argv[1].rstrip("/")
    app = wait_for("application named textsearch", application)
    window = wait_for("window", lambda: next((a for a in everything(app) if a.getRole() == pyatspi.ROLE_FRAME), None))
    if window.name != "岚舟文本文件搜索工具":
        fail("the window is named %r" % window.name)
    parts = list(everything(window))
    by_role = lambda role: [a for a in parts if a.getRole() == role]

    panels = by_role(pyatspi.ROLE_PANEL)
    if len(panels) != 1:
        fail("%d panels" % len(panels))
    panel_parts = list(everything(panels[0]))

    edits = {a.name: a for a in by_role(pyatspi.ROLE_TEXT) if a.getState().contains(pyatspi.STATE_EDITABLE)}
    for caption in ("搜索文件夹", "扩展名", "搜索内容"):
        if caption not in edits:
            fail("no edit box named %s (edit boxes: %r)" % (caption, list(edits)))
        if edits[caption] not in panel_parts:
            fail("the edit box %s is not on the panel" % caption)
    for role, name in ((pyatspi.ROLE_CHECK_BOX, "UTF8"), (pyatspi.ROLE_CHECK_BOX, "大小写不区分"),
                       (pyatspi.ROLE_PUSH_BUTTON, "搜索")):
        if not any(a.name == name for a in by_role(role)):
            fail("no %s named %s" % (pyatspi.Role(role), name))

    links = by_role(pyatspi.ROLE_LINK)
    if len(links) != 1 or links[0].name != "到岚舟软件工作室官网下载更多好用软件":
        fail("links: %r" % [a.name for a in links])
    if links[0].queryAction().nActions < 1:
        fail("the link has no action")
    if links[0].getState().contains(pyatspi.STATE_FOCUSABLE):
        fail("the link takes the focus")

    results = [a for a in by_role(pyatspi.ROLE_TEXT) if a.getState().contains(pyatspi.STATE_MULTI_LINE)]
    if len(results) != 1:
        fail("%d multi-line texts" % len(results))
    box = results[0]
    if box.getState().contains(pyatspi.STATE_EDITABLE):
        fail("the results box is editable")

    # A search, as a screen reader user starts one.
    edits["搜索文件夹"].queryEditableText().setTextContents(tree)
    edits["搜索内容"].queryEditableText().setTextContents("needle")
    button = next(a for a in by_role(pyatspi.ROLE_PUSH_BUTTON) if a.name == "搜索")
    action = button.queryAction()
    action.doAction(next(i for i in range(action.nActions) if action.getName(i) in ("press", "click", "Press")))
    text = box.queryText()
    hits = [tree + "/a.txt", tree + "/b.txt"]
    wait_for("hits in the results box", lambda: text.characterCount == len("\n".join(hits)))
    expected = text.getText(0, -1).split("\n")  # in the walk's order
    if sorted(expected) != hits:
        fail("the results box holds %r" % expected)
    line, start, end = text.getTextAtOffset(len(expected[0]) + 3, pyatspi.TEXT_BOUNDARY_LINE_START)
    if line.rstrip("\n") != expected[1] or start != len(expected[0]) + 1:
        fail("the second line reads %r from %d" % (line, start))
    text.setSelection(0, 0, len(expected[0]))
    if text.getNSelections() != 1 or text.getSelection(0) != (0, len(expected[0])):
        fail("the selection is %r" % [text.getSelection(i) for i in range(text.getNSelections())])
    text.setCaretOffset(2)
    if text.caretOffset != 2:
        fail("the caret is at %d" % text.caretOffset)

    # The results box's menu, as a screen reader opens it, on the caret's line.
    actions = box.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    show = next((i for i, name in enumerate(names) if name.replace(" ", "").lower() == "showmenu"), None)
    if show is None:
        fail("the results box has no action that shows its menu: %r" % names)
    # A popup menu is no child of the application: a screen reader learns of
    # it as it shows.
    shown = []
    listener = lambda event: shown.append(event.source) if event.detail1 == 1 else None
    pyatspi.Registry.registerEventListener(listener, "object:state-changed:showing")
    actions.doAction(show)
    menu = wait_for("menu shown", lambda: pump_events() or next(
        (a for a in shown if a.getRole() in (pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU)), None))
    pyatspi.Registry.deregisterEventListener(listener, "object:state-changed:showing")
    items = [a for a in everything(menu) if a.getRole() == pyatspi.ROLE_MENU_ITEM]
    item_names = [a.name for a in items]
    if item_names != ["打开(O)", "打开文件所在的位置(I)", "复制(C)", "全选"]:
        fail("the menu's items are %r" % item_names)
    opened = sys.argv[2]
    items[0].queryAction().doAction(0)
    wait_for("the hit handed to the launcher", lambda: os.path.exists(opened))
    with open(opened, encoding="utf-8") as handed:
        url = handed.read()
    if url != "file://" + expected[0]:
        fail("the launcher was given %r" % url)
    print("PASS: the window over AT-SPI")


if __name__ == "__main__":
    main()
