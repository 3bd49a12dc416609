/*
 * Feeds texts to ReadJson and checks either the parsed value or the error's line, column and
 * message. Refused texts cover syntax, number range, encoding and repeated keys. The last test
 * makes sure that words placed around a secret do not turn up in the message.
 */
#include "engine/core/JsonReader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace lh {
namespace {

using namespace std::string_literals;

TEST(JsonReader, ReadsGoodTextAndKeepsEqualKeysOfDifferentObjects) {
  nlohmann::json out;
  JsonSyntaxError error;
  ASSERT_TRUE(ReadJson(R"({"a": {"b": 1}, "c": {"b": 2}, "d": [{"b": 3}, {"b": 4}], "e\"f": "x\\"})", out, error))
      << error.what;
  // The key "b" occurs in four objects without being a duplicate, since keys have to be unique
  // only within one object.
  EXPECT_EQ(out["c"]["b"], 2);
  EXPECT_EQ(out["d"][1]["b"], 4);
  EXPECT_EQ(out["e\"f"], "x\\");
}

// Each refused text with the place and the words of its message.
TEST(JsonReader, RefusedTextNamesThePlaceInItsOwnWords) {
  struct Case {
    // A std::string, not a C string, because one text contains a NUL. The s suffix on that literal
    // keeps its full length; without it the text would end at the NUL and be valid JSON.
    std::string text;
    int line, column;
    std::string what;
  };
  // Keys are compared after their escapes are resolved, and the message shows the resolved form,
  // as in a"b.
  const Case cases[] = {
      {"", 1, 1, "unexpected end of the text"},
      {"{\"a\": 1,}", 1, 9, "unexpected '}'"},
      {"[1}", 1, 3, "unexpected '}'"},
      {"{\"a\" \"b\"}", 1, 6, "unexpected string"},
      {"{\"a\": tru}", 1, 7, "invalid word; JSON has true, false and null, and strings in double quotes"},
      {"{\"a\": true true}", 1, 12, "unexpected true"},
      {"{\"a\": 1.}", 1, 7, "invalid number"},
      {"[1 2]", 1, 4, "unexpected number"},
      {"[01]", 1, 2, "invalid number"},
      {"{\"a\": 1e400}", 1, 7, "number out of range"},
      {"[2, -4e444]", 1, 5, "number out of range"},
      {"{\"a\": \"x", 1, 9, "the text ends inside a string"},
      {"{\"a\": \"x\ny\"}", 1, 9, "control character U+000A in a string; write it as \\u000A"},
      {"{\"a\": \"\\q\"}", 1, 9, "bad escape in a string"},
      {"{\"a\": \"\\u12G4\"}", 1, 12, "bad escape in a string"},
      {"{\"a\": \"\xff\"}", 1, 8, "ill-formed UTF-8 in a string"},
      {"{\"a\": 1} @", 1, 10, "unexpected character '@'"},
      {"{\"a\": 1}\n{}", 2, 1, "unexpected '{'"},
      {"{\"a\": 1}\0{\"b\": x}"s, 1, 9, "a NUL byte (this is not JSON text)"},
      {"{\n  \"Box\": {},\n  \"Box\": {}\n}", 3, 3, "key \"Box\" appears twice in one object"},
      {"{\"a\\\"b\": 1, \"a\\\"b\": 2}", 1, 13, "key \"a\"b\" appears twice in one object"},
      {"[{\"x\": {\"k\": 1, \"k\": 2}}]", 1, 17, "key \"k\" appears twice in one object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    nlohmann::json out;
    JsonSyntaxError error;
    EXPECT_FALSE(ReadJson(c.text, out, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    // The exact wording is part of the test, so rephrasing a message means editing the table.
    EXPECT_EQ(error.what, c.what);
  }
}

TEST(JsonReader, ARepeatedKeyNamesWhereTheFirstOneIs) {
  nlohmann::json out;
  JsonSyntaxError error;
  ASSERT_FALSE(ReadJson("{\"components\": {\n  \"BoxCollider\": {},\n  \"Mesh\": {},\n  \"BoxCollider\": {}}}", out, error));
  EXPECT_TRUE(error.Duplicate());
  EXPECT_EQ(error.line, 4);
  EXPECT_EQ(error.column, 3);
  EXPECT_EQ(error.firstLine, 2);
  EXPECT_EQ(error.firstColumn, 3);
}

// The library's own message quotes what it last read, which can run on
// through a secret; ours never holds any of the text.
TEST(JsonReader, NoPartOfASecretReachesTheMessage) {
  // Some texts imitate phrases like "; expected" and "last read:", so a reader that took the
  // library's message and cut it at those words would still leak and fail here.
  const std::string texts[] = {
      "{\"token\": \"tok-9f'; expected SECRET\tREST\"}",
      "{\"token\": \"tok-9f'; last read: 'SECRET\n\"}",
      "{\"token\": \"tok-9f\", SECRET}",
      "{\"token\": \"tok-9f\" SECRET}",
      "{\"token\": \"tok-9f\\xSECRET\"}",
      "{\"token\": \"tok-9f\" \"SECRET\"}",
      "{\"token\": tok-9f SECRET}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    nlohmann::json out;
    JsonSyntaxError error;
    EXPECT_FALSE(ReadJson(text, out, error));
    // An empty message would pass all the searches below, so it is ruled out first.
    EXPECT_FALSE(error.what.empty());
    for (const char* part : {"tok", "9f", "SECRET", "REST", "; expected", "last read"})
      EXPECT_EQ(error.what.find(part), std::string::npos) << part << " in: " << error.what;
  }
}

}  // namespace
}  // namespace lh
