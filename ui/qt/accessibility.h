// What the window's own widgets are to assistive technology (screen readers
// over AT-SPI): the drop panel a panel within the window, the link label a
// link with a press action, the results box a read-only multi-line text
// with its lines, caret and selection. Qt's own widgets describe themselves.
#pragma once

namespace textsearch::ui {

// Makes Qt describe the window's own widgets so; installing again changes
// nothing.
void InstallAccessibleFactories();

}  // namespace textsearch::ui
