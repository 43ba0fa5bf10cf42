// The checks the fuzzers apply to every JSON record and CSV row: they must
// tell a well-formed record from a broken one.
#include <gtest/gtest.h>

#include <string_view>

#include "support/record_check.hpp"

namespace pitwise::testing {
namespace {

TEST(RecordCheck, JsonValueOrNot) {
    for (const std::string_view good :
         {"{}", "[]", "0", "{\"a\":[1,-2.5e+3,true,false,null,\"x\\u00fc\\n\"]}", " {\"a\" : { } } "}) {
        EXPECT_TRUE(JsonShape::is_one_value(good)) << good;
    }
    for (const std::string_view bad :
         {"", "{", "{\"a\":}", "[1,]", "\"a\nb\"", "01", "{\"a\" 1}", "\"\\x\"", "{}{}", "-", "1.", "tru", "{a:1}"}) {
        EXPECT_FALSE(JsonShape::is_one_value(bad)) << bad;
    }
}

TEST(RecordCheck, CsvFieldsOfOneRow) {
    const struct {
        std::string_view row;
        std::size_t fields;  // 0: not one well-formed row
    } cases[] = {
        {"a,b,c\r\n", 3},   {"\"a,b\",c\r\n", 2}, {"\"a\"\"b\",\r\n", 2}, {",\r\n", 2},
        {"\r\n", 1},        {"\"x\r\ny\"\r\n", 1},
        {"a,b", 0},         {"a,b\n", 0},         {"a\"b,c\r\n", 0},   {"\"a,c\r\n", 0},
        {"\"a\"x,c\r\n", 0}, {"a\nb\r\n", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(csv_fields(c.row), c.fields) << c.row;
}

}  // namespace
}  // namespace pitwise::testing
