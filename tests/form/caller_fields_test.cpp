#include "form/caller_fields.h"

#include <gtest/gtest.h>

namespace nodeapp {
namespace {

TEST(CallerFields, PhoneNumbersGoIntoTheFieldsGroupsWhereTheyFit) {
  struct Case {
    const char* phone;
    const char* value;  // "" where it does not fit
  };
  const Case cases[] = {
      {"902-555-0147", " -902-555-0147"},
      {"(902) 555 0147", " -902-555-0147"},
      {"1.902.555.0147", "1-902-555-0147"},
      {"+1 902 555 0147", "1-902-555-0147"},
      {"555-0147", " -   -555-0147"},
      {"19025550147", "1-902-555-0147"},
      // Not a number the groups hold.
      {"902-555-014", ""},
      {"44 20 7946 0958 1", ""},
      {"902-555-0147 ext 12", ""},
      {"", ""},
      // Placeholders some systems write.
      {"123-456-7890", ""},
      {"000-000-0000", ""},
      {"1-111-111-1111", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(phone_for_field(c.phone), c.value) << c.phone;
}

TEST(CallerFields, NameLocationAndPhoneFillTheirFieldsWhereTheyFit) {
  FieldTable fields = create_field_table();
  init_field_table(fields);
  fill_from_caller(fields, Caller{"John Albert Smithfield-Worthington III", "Halifax, Nova Scotia", "902-555-0147"});
  EXPECT_EQ(fields.value[1], "John Albert Smithfield-Worthin");  // cut to the field's 30 columns
  EXPECT_EQ(fields.value[5], "Halifax, Nova Scotia");
  EXPECT_EQ(fields.value[4], " -902-555-0147");

  // A location longer than the field and a fake phone are left out: the templates stay.
  init_field_table(fields);
  fill_from_caller(fields, Caller{"M\x81ller", std::string(41, 'x'), "123-456-7890"});
  EXPECT_EQ(fields.value[1], "M\x81ller");  // code page 437, as a loaded file may hold it
  EXPECT_EQ(fields.value[5], " ");
  EXPECT_EQ(fields.value[4], " -   -   -    ");

  // Nothing known: the form as it starts.
  FieldTable fresh = create_field_table();
  init_field_table(fresh);
  init_field_table(fields);
  fill_from_caller(fields, Caller{});
  EXPECT_EQ(fields.value, fresh.value);
}

}  // namespace
}  // namespace nodeapp
