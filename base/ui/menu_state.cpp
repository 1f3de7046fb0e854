/*
 * Tracks which menu title is selected, whether its menu is dropped and which item is highlighted,
 * and turns keys and mouse events into a consumed flag and perhaps a command. A selected_ of -1
 * means the menu is closed; dropped_ is true only with a title selected, and item_ is 0 or more
 * only while dropped. Opening a menu goes through drop(), and choosing a command ends in close().
 */
#include "base/ui/menu_state.h"

namespace qv {

namespace {
constexpr int kVkReturn = 0x0D, kVkAlt = 0x12, kVkEscape = 0x1B, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
              kVkDown = 0x28, kVkF10 = 0x79;
}

void MenuState::close() {
    selected_ = -1;
    dropped_ = false;
    item_ = -1;
}

bool MenuState::isSeparator(int title, int item) const {
    return titles_[title].items[item].text == nullptr;
}

int MenuState::firstItem(int title) const {
    for (std::size_t i = 0; i < titles_[title].itemCount; ++i)
        if (!isSeparator(title, static_cast<int>(i))) return static_cast<int>(i);
    return -1;
}

// Highlights the first item that is not a separator; item_ becomes -1 when there is none, and
// Enter then chooses nothing.
MenuState::Result MenuState::drop(int title) {
    selected_ = title;
    dropped_ = true;
    item_ = firstItem(title);
    return {true, 0};
}

void MenuState::moveItem(int step) {
    const int n = static_cast<int>(titles_[selected_].itemCount);
    if (n == 0) return;
    // With nothing highlighted, the start is set so that the first step lands on item 0 going down
    // or on the last going up.
    int i = item_ < 0 ? (step > 0 ? -1 : 0) : item_;
    // At most n steps, so a menu of separators alone ends the loop with the highlight unchanged.
    // In the five-item file menu, down from 2 skips the separator at 3 and stops at 4, and the
    // next one wraps to 0.
    for (int tries = 0; tries < n; ++tries) {
        i = (i + step + n) % n;
        if (!isSeparator(selected_, i)) {
            item_ = i;
            return;
        }
    }
}

MenuState::Result MenuState::keyDown(int vk) {
    if (vk == kVkAlt) {
        // Pressing Alt only arms the flag; keyUp acts on it if no other key has cleared it by
        // then.
        altAlone_ = true;
        return {inMenuLoop(), 0};
    }
    altAlone_ = false;
    if (vk == kVkF10) {
        if (inMenuLoop())
            close();
        else
            selected_ = 0;
        return {true, 0};
    }
    if (!inMenuLoop()) return {};
    const int n = static_cast<int>(count_);
    switch (vk) {
        case kVkLeft:
        case kVkRight: {
            // Adding n keeps the left operand of % from going negative: with two titles, left from
            // 0 gives (0 - 1 + 2) % 2 = 1.
            const int next = (selected_ + (vk == kVkRight ? 1 : -1) + n) % n;
            if (dropped_) return drop(next);
            selected_ = next;
            break;
        }
        case kVkDown:
            if (!dropped_) return drop(selected_);
            moveItem(1);
            break;
        case kVkUp:
            if (!dropped_) return drop(selected_);
            moveItem(-1);
            break;
        case kVkReturn:
            if (!dropped_) return drop(selected_);
            if (item_ >= 0) {
                // Read before close(), which sets selected_ and item_ to -1 and would leave
                // nothing valid to index with.
                const int command = titles_[selected_].items[item_].command;
                close();
                return {true, command};
            }
            break;
        case kVkEscape:
            // The first Escape folds the menu but keeps its title selected; the second leaves the
            // menu loop.
            if (dropped_) {
                dropped_ = false;
                item_ = -1;
            } else {
                close();
            }
            break;
        default: break;
    }
    // Every key belongs to the menu while it is open, as a Win32 menu loop keeps them.
    return {true, 0};
}

MenuState::Result MenuState::keyUp(int vk) {
    if (vk == kVkAlt && altAlone_) {
        altAlone_ = false;
        if (inMenuLoop())
            close();
        else
            selected_ = 0;
        return {true, 0};
    }
    return {inMenuLoop(), 0};
}

MenuState::Result MenuState::pressTitle(int title) {
    altAlone_ = false;
    if (title < 0 || title >= static_cast<int>(count_)) return pressOutside();
    if (dropped_ && selected_ == title) {
        close();
        return {true, 0};
    }
    return drop(title);
}

MenuState::Result MenuState::chooseItem(int item) {
    // Testing dropped_ first guarantees a valid selected_ for the item count.
    if (!dropped_ || item < 0 || item >= static_cast<int>(titles_[selected_].itemCount)) return {inMenuLoop(), 0};
    // A press on a separator is swallowed and the menu stays open.
    if (isSeparator(selected_, item)) return {true, 0};
    const int command = titles_[selected_].items[item].command;
    close();
    return {true, command};
}

MenuState::Result MenuState::pressOutside() {
    // Taken before closing, so the press is consumed only if it actually shut a menu.
    const bool was = inMenuLoop();
    close();
    return {was, 0};
}

void MenuState::hoverTitle(int title) {
    // The title already open is left out, as dropping it again would move the highlight back to
    // its first item.
    if (dropped_ && title >= 0 && title < static_cast<int>(count_) && title != selected_) drop(title);
}

void MenuState::hoverItem(int item) {
    if (dropped_ && item >= 0 && item < static_cast<int>(titles_[selected_].itemCount) && !isSeparator(selected_, item))
        item_ = item;
}

}  // namespace qv
