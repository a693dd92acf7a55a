#include "pty/shell_quote.h"

#include <gtest/gtest.h>

namespace ormavel::pty {
namespace {

TEST(ShellQuote, EachWordReadsBackAsItWas) {
  const struct {
    std::string word;
    std::string quoted;
  } cases[] = {
      {"make", "make"},
      {"/srv/x-1,2:@%+=.c", "/srv/x-1,2:@%+=.c"},
      {"", "''"},
      {"fix; touch PWNED;", "'fix; touch PWNED;'"},
      {"cd build && rm -rf *", "'cd build && rm -rf *'"},
      {"it's", "'it'\\''s'"},
      {"$HOME `id` \"x\"", "'$HOME `id` \"x\"'"},
      {"caf\xc3\xa9", "'caf\xc3\xa9'"},
      // A carriage return or a line-editing key typed raw would end or rewrite the line.
      {"a\rb", "$'a\\x0db'"},
      {"x\x15touch PWNED #", "$'x\\x15touch PWNED #'"},
      {"c\x7f'\\", "$'c\\x7f\\'\\\\'"},
      {"line\nnext", "$'line\\x0anext'"},
      // A byte that is not UTF-8 reaches the shell as that byte.
      {"/\xff\xc3\xa9", "$'/\\xff\xc3\xa9'"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell_quote(c.word), c.quoted) << c.word;
}

}  // namespace
}  // namespace ormavel::pty
