#include "form/field_table.h"

#include "screen/screen.h"

namespace nodeapp {
namespace {

constexpr const char* kPhoneTemplate = " -   -   -    ";

// Index 0 is unused so that rows are numbered as the fields are.
constexpr FieldRow kFields[kFieldCount + 1] = {
    {},
    // label, label at row and column; field row, column, length, type; initial value, mask;
    // the header line before the value in the file; the key of the reports; the answer asked
    // for and whether it is required
    {"Your Name:", 4, 5, 4, 16, 30, 0, " ", nullptr, "***** NAME: *****", "name", Answer::text, true},
    {"Your Age:", 4, 50, 4, 60, 3, 1, " ", nullptr, "***** AGE: *****", "age", Answer::number},
    {"Birth Date:", 5, 5, 5, 17, 8, 2, "MM/DD/YY", "  /  /  ", "***** BIRTH DATA: *****", "birth_date", Answer::date},
    {"Voice Phone Number:", 5, 35, 5, 55, 14, 2, kPhoneTemplate, kPhoneTemplate, "***** VOICE PHONE: *****",
     "voice_phone_number", Answer::phone, true},
    {"Address:", 6, 5, 6, 14, 40, 0, " ", nullptr, "***** ADDRESS: *****", "address_1"},
    {nullptr, 0, 0, 7, 14, 40, 0, " ", nullptr, nullptr, "address_2"},
    {"BBS Name:", 9, 17, 9, 27, 35, 0, " ", nullptr, "***** BBS NAME: *****", "bbs_name", Answer::text, true},
    {"BBS Phone Number:", 10, 9, 10, 27, 14, 2, kPhoneTemplate, kPhoneTemplate, "***** BBS PHONE: *****",
     "bbs_phone_number", Answer::phone, true},
    {"Current BBS Software:", 11, 5, 11, 27, 40, 0, " ", nullptr, "***** BBS SOFTWARE: *****",
     "current_bbs_software", Answer::text, true},
    {"Mailer:", 13, 10, 13, 18, 15, 0, " ", nullptr, "***** MAILER: *****", "mailer"},
    {"Crash Mail Support:", 13, 35, 13, 55, 3, 0, " ", nullptr, "***** CRASH MAIL SUPPORT: *****",
     "crash_mail_support", Answer::yes_no, true},
    {"Modem Brand:", 14, 5, 14, 18, 20, 0, " ", nullptr, "***** MODEM BRAND: *****", "modem_brand"},
    {"MAX Baud Rate:", 14, 43, 14, 58, 6, 1, " ", nullptr, "***** MAX BAUD: *****", "max_baud_rate"},
    {"MNP Support:", 15, 41, 15, 54, 3, 0, " ", nullptr, "***** MNP SUPPORT: *****", "mnp_support", Answer::yes_no, true},
    {"Hours Of Operation:", 16, 5, 16, 25, 20, 0, " ", nullptr, "***** HOURS: *****", "hours_of_operation"},
    {"System Has Been Running:", 17, 5, 17, 30, 5, 2, "YY/MM", "  /  ", "***** SYSTEM RUNNING: *****",
     "system_has_been_running", Answer::year_month},
    {"Approx. Number of Users:", 17, 43, 17, 68, 6, 1, " ", nullptr, "***** USERS: *****", "number_of_users", Answer::number},
    {"Are you applying to be a HUB:", 19, 5, 19, 35, 3, 0, " ", nullptr, "***** APPLY FOR HUB: *****",
     "applying_to_be_a_hub", Answer::yes_no, true},
    {"If NO, What is your HUB's Tarvex Address:", 20, 5, 20, 47, 28, 0, " ", nullptr,
     "***** HUB TARVEX ADDRESS: *****", "hub_tarvex_address"},
    {"Other Network Address:", 21, 5, 21, 28, 35, 0, " ", nullptr, "***** OTHER ADDRESS: *****",
     "other_network_address"},
};

void write_labels(Screen& s, int first, int last) {
  for (int k = first; k <= last; ++k) {
    const FieldRow& f = kFields[k];
    if (f.label != nullptr) write_text_at(s, f.label_row, f.label_col, f.label);
  }
}

// The YES/NO answer hint, in its own foreground, then back to the labels' one.
void write_hint(Screen& s, int row, int col) {
  set_colour(s, kGrey);
  write_text_at(s, row, col, "YES/NO");
  set_colour(s, kLabelForeground);
}

}  // namespace

FieldTable create_field_table() {
  FieldTable fields;
  int h = 0;
  for (int k = 1; k <= kFieldCount; ++k) {
    if (kFields[k].header != nullptr) fields.header[static_cast<std::size_t>(++h)] = kFields[k].header;
  }
  return fields;
}

void init_field_table(FieldTable& fields) {
  for (int k = 1; k <= kFieldCount; ++k) {
    const FieldRow& f = kFields[k];
    fields.value[k] = f.initial;
    fields.length[k] = f.length;
    fields.column[k] = f.column;
    fields.row[k] = f.row;
    fields.type[k] = f.type;
    if (f.mask != nullptr) fields.mask[k] = f.mask;
  }
}

const FieldRow& field_row(int field) {
  static constexpr FieldRow kNoField{};
  return field >= 1 && field <= kFieldCount ? kFields[field] : kNoField;
}

const char* field_label(int field) { return field_row(field).label; }

bool field_accepts(int type, unsigned char c) {
  switch (type) {
    case 1: return c == ' ' || (c >= '0' && c <= '9');
    case 2: return c == ' ' || (c >= '-' && c <= '9');
    default: return c >= 32 && c <= 126;
  }
}

const char* field_type_takes(int type) {
  switch (type) {
    case 1: return "a blank or a digit";
    case 2: return "a blank, digit, hyphen, full stop or slash";
    default: return "a printable ASCII character";
  }
}

void draw_form(Screen& s) {
  set_colour(s, kLightCyan, kRed);
  write_text_at(s, 2, 26, "Tarvex Node Application Form");
  // Dark grey shows as black behind the labels.
  set_colour(s, kLabelForeground, kDarkGrey);
  write_labels(s, 1, 11);
  write_hint(s, 13, 59);
  write_labels(s, 12, 14);
  write_hint(s, 15, 58);
  write_labels(s, 15, 18);
  write_hint(s, 19, 39);
  write_labels(s, 19, 20);
  set_colour(s, kYellow);
  write_text_at(s, 2, 5, " F1 for help ");
  write_text_at(s, 23, 53, " Ctrl F10 to quit/save ");
}

}  // namespace nodeapp
