// A databank is never left deleted or partly written: every backend call of a rewrite is
// failed in turn, and the databank must then hold either its old or its new content.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "data/databank.h"
#include "tests/support/faulty_backend.h"
#include "tests/support/library_fixture.h"

namespace Data {
namespace {

using sandbox::Call;
using sandbox::FaultyBackend;

constexpr const char* kBank = "C:\\Data\\Team";
constexpr const char* kBankFile = "c/Data/Team";

class DatabankFaultsTest : public sandbox::LibraryTest {
 protected:
  // The databank with bytes, and an empty system directory.
  void Given(const std::string& bytes) {
    for (const std::string& name : SwapFiles()) sandbox_.Remove("c/Temp/" + name);
    sandbox_.Remove(kBankFile);
    sandbox_.Write(kBankFile, bytes);
  }
  std::optional<std::string> Bank() const { return sandbox_.Read(kBankFile); }
  std::vector<std::string> SwapFiles() const { return sandbox_.List("c/Temp"); }
};

struct Rewrite {
  const char* name;
  const char* before;
  std::function<void()> run;
  const char* after;
  bool appends_in_place = false;
};

TEST_F(DatabankFaultsTest, EveryFailedStepLeavesTheOldOrTheNewContent) {
  const Rewrite rewrites[] = {
      {"SetEntry changes a key", "a=1\r\nk=1\r\nnote\r\nb=2\r\n", [] { SetEntry(kBank, "k", "2"); },
       "a=1\r\nb=2\r\nk=2\r\n"},
      {"SetEntry removes a key", "a=1\r\nk=1\r\n", [] { SetEntry(kBank, "k", ""); }, "a=1\r\n"},
      {"SetEntry appends a key", "a=1\r\n", [] { SetEntry(kBank, "k", "2"); }, "a=1\r\nk=2\r\n",
       true},
      {"RemoveEntry", "a=1\r\n\r\nk=1\r\n", [] { RemoveEntry(kBank, "k"); }, "a=1\r\n\r\n"},
      {"Query of an empty value", "a=1\r\nk=\r\n", [] { Query(kBank, "k"); }, "a=1\r\n"},
  };
  // Existence tests are left out: one that fails reads as "no databank", by design.
  const Call kinds[] = {Call::kOpenRead, Call::kRead,    Call::kOpenWrite, Call::kAppend,
                        Call::kClose,    Call::kReplace, Call::kRemove};
  for (const Rewrite& rewrite : rewrites) {
    Given(rewrite.before);
    std::array<int, sandbox::kCallKinds> calls{};
    {
      FaultyBackend counter(&sandbox_.backend());
      rewrite.run();
      for (Call kind : kinds) calls[static_cast<int>(kind)] = counter.Count(kind);
    }
    ASSERT_EQ(Bank(), rewrite.after) << rewrite.name << " without faults";
    for (Call kind : kinds) {
      for (int n = 1; n <= calls[static_cast<int>(kind)]; ++n) {
        Given(rewrite.before);
        {
          FaultyBackend faults(&sandbox_.backend());
          faults.Fail(kind, n);
          rewrite.run();
        }
        std::string trial =
            std::string(rewrite.name) + ", failing " + CallName(kind) + " #" + std::to_string(n);
        std::optional<std::string> bank = Bank();
        // A line appended in place is cut short by a write that fails part-way (a full
        // disk); what stood before it stays intact.
        bool cut_short = kind == Call::kAppend && bank && bank->starts_with(rewrite.before) &&
                         std::string_view(rewrite.after).starts_with(*bank);
        EXPECT_TRUE(bank == rewrite.before || bank == rewrite.after ||
                    (rewrite.appends_in_place && cut_short))
            << trial << " left: " << bank.value_or("<no databank>");
        if (kind != Call::kRemove) {
          EXPECT_EQ(SwapFiles(), std::vector<std::string>{}) << trial << ": swap left behind";
        }
      }
    }
  }
}

TEST_F(DatabankFaultsTest, SwapThatCannotBeCreatedLeavesTheDatabankAsItWas) {
  BaseDir = "C:\\NoSuchDirectory";
  Given("a=1\r\nk=1\r\n");
  SetEntry(kBank, "k", "2");
  EXPECT_EQ(Bank(), "a=1\r\nk=1\r\n");
  RemoveEntry(kBank, "a");
  EXPECT_EQ(Bank(), "a=1\r\nk=1\r\n");
  // A new key needs no swap file: it is appended all the same.
  SetEntry(kBank, "n", "3");
  EXPECT_EQ(Bank(), "a=1\r\nk=1\r\nn=3\r\n");
}

TEST_F(DatabankFaultsTest, WriteThatFailsHalfWayLeavesTheDatabankAsItWas) {
  const std::string before = "a=1\r\nk=1\r\nb=" + std::string(200000, 'x') + "\r\n";
  Given(before);
  FaultyBackend faults(&sandbox_.backend());
  faults.Fail(Call::kAppend, 2);
  SetEntry(kBank, "k", "2");
  EXPECT_EQ(Bank(), before);
  EXPECT_EQ(SwapFiles(), std::vector<std::string>{});
}

TEST_F(DatabankFaultsTest, RenameThatFailsLeavesTheDatabankAsItWasAndNoSwap) {
  Given("a=1\r\nk=1\r\n");
  FaultyBackend faults(&sandbox_.backend());
  faults.Fail(Call::kReplace, 1, true);
  SetEntry(kBank, "k", "2");
  RemoveEntry(kBank, "a");
  EXPECT_EQ(Bank(), "a=1\r\nk=1\r\n");
  EXPECT_EQ(SwapFiles(), std::vector<std::string>{});
}

TEST_F(DatabankFaultsTest, UnreadableDatabankIsNeverChanged) {
  Given("a=1\r\nk=\r\n");
  FaultyBackend faults(&sandbox_.backend());
  faults.Fail(Call::kOpenRead, 1, true);
  EXPECT_EQ(Query(kBank, "a"), "");
  EXPECT_EQ(Query(kBank, "k"), "");
  SetEntry(kBank, "n", "1");
  SetEntry(kBank, "a", "2");
  EXPECT_EQ(Bank(), "a=1\r\nk=\r\n");
}

}  // namespace
}  // namespace Data
