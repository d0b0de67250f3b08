#include "form/keyboard_help.h"

#include "screen/continue_wait.h"
#include "screen/screen.h"
#include "screen/window_stack.h"

namespace nodeapp {
namespace {

struct HelpLine {
  int row;
  const char* text;
};

constexpr HelpLine kHelpLines[] = {
    {6, "PgUp/PgDn - first/last field"},
    {7, "Home/End - Begin/End of field"},
    {8, "Arrow Up/Dn - Prev/Next field"},
    {9, "Insert - Toggle insert/overtype"},
    {11, "Ctrl Backspace - Erase field"},
    {12, "Ctrl F8 - Clear all fields"},
    {13, "Ctrl F5 - Load application"},
    {14, "Ctrl F10 - quit/save"},
};

}  // namespace

void show_keyboard_help(Screen& s) {
  open_window(s, 3, 20, 16, 40, 14, 1, 2, -1);
  set_colour(s, kWhite, kBlack);
  move_cursor(s, 4, 22);
  write_text(s, "KEYBOARD HELP");
  set_colour(s, kGrey);
  for (const HelpLine& line : kHelpLines) {
    move_cursor(s, line.row, 22);
    write_text(s, line.text);
  }
  set_colour(s, kBlink + kYellow);  // on the bottom frame row
  move_cursor(s, 18, 35);
  write_text(s, "(C)ontinue");
  set_cursor(s, 0);
  continue_wait(s);
  close_window(s, -1);
}

}  // namespace nodeapp
