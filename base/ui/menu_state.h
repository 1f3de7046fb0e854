#pragma once
// The menu bar's keyboard and mouse behaviour, without drawing: Alt or F10 selects the bar, arrows
// move, Enter or Down drops a menu, Enter chooses, Escape steps back. The menu loop is the time a title
// is selected or a menu dropped; the main loop holds meanwhile.
#include <cstddef>

#include "base/ui/menu_resource.h"

namespace qv {

class MenuState {
public:
    struct Result {
        bool consumed = false;  // the event belongs to the menu, not to the program
        int command = 0;        // a chosen command, or 0
    };

    explicit MenuState(const MenuTitle* titles = kMenu141, std::size_t count = kMenu141Count)
        : titles_(titles), count_(count) {}

    // Keys by virtual-key code.
    Result keyDown(int vk);
    Result keyUp(int vk);
    // Mouse: a press on title i, on item i of the dropped menu, elsewhere; hovering over title i.
    Result pressTitle(int title);
    Result chooseItem(int item);
    Result pressOutside();
    void hoverTitle(int title);
    void hoverItem(int item);

    // Some other input came between Alt's press and release (Alt+Enter): the release opens nothing.
    void otherInput() { altAlone_ = false; }

    bool inMenuLoop() const { return selected_ >= 0; }
    int selectedTitle() const { return selected_; }
    bool dropped() const { return dropped_; }
    int selectedItem() const { return item_; }
    void close();

private:
    Result drop(int title);
    void moveItem(int step);
    int firstItem(int title) const;
    bool isSeparator(int title, int item) const;

    const MenuTitle* titles_;
    std::size_t count_;
    int selected_ = -1;
    bool dropped_ = false;
    int item_ = -1;
    bool altAlone_ = false;  // Alt went down and nothing else happened since
};

}  // namespace qv
