#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry of a menu: a command, a submenu (SubMenu not empty) or a separator (no name).
struct TMenuItem {
    std::string Name;  // with ~hot~ letter
    uint16_t Command = 0;
    uint16_t KeyCode = 0;  // a key that gives the command without opening the menu
    uint16_t HelpCtx = 0;
    std::string Param;  // the key's name, shown at the right
    std::vector<TMenuItem> SubMenu;

    bool IsSeparator() const { return Name.empty(); }
    bool IsSubMenu() const { return !SubMenu.empty(); }
};

struct TMenu {
    std::vector<TMenuItem> Items;
};

// The builder: menus read as the tree they make.
inline TMenuItem MenuItem(std::string name, uint16_t command, uint16_t keyCode = 0,
                          uint16_t helpCtx = 0, std::string param = {}) {
    return {std::move(name), command, keyCode, helpCtx, std::move(param), {}};
}
inline TMenuItem SubMenu(std::string name, std::vector<TMenuItem> items, uint16_t helpCtx = 0) {
    return {std::move(name), 0, 0, helpCtx, {}, std::move(items)};
}
inline TMenuItem MenuLine() {
    return {};
}
