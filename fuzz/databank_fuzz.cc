// The databank operations over arbitrary databank content: the input gives the file's bytes,
// then a sequence of operations with keys and values of its choosing. Each operation is
// checked against a plain model of the lines it must keep, drop or add (SetEntries against
// SetEntry setting after setting); none may leave a swap file behind, and the read-only ones
// must not change a byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/databank.h"
#include "data/entry_line.h"
#include "data/searches.h"
#include "data/serial_lists.h"
#include "fuzz/fuzz_support.h"
#include "platform/text.h"

namespace {

// The Data functions are given kBank, and the checks read the same databank's bytes through
// fuzz::Box under kHostBank.
constexpr std::string_view kBank = "C:\\Bank";
constexpr std::string_view kHostBank = "c/Bank";

// Keys and values that meet each other often; the input may also bring its own.
const char* const kKeys[] = {"a",       "A",       " a ",           "b",       "Member",
                             "member ", "Member1", "MEMBER2",       "Member3", "OldMember5",
                             "",        " ",       "INTERNAL FLAG", "K\tX",    "Ab c"};
// Values that trim to blank, values holding "=", and a lone CR test how values are trimmed and
// what a line may hold.
const char* const kValues[] = {"1", "x", " y ", "", "  ", "=", "a=b", "Bob", "bob", "\r", "v\tw"};

std::string Pick(FuzzedDataProvider& input, const char* const* table, std::size_t count) {
  // One pick in four takes a string of up to 12 bytes from the input instead of a table entry.
  if (input.ConsumeIntegralInRange(0, 3) == 0) return input.ConsumeRandomLengthString(12);
  return table[input.ConsumeIntegralInRange<std::size_t>(0, count - 1)];
}

std::string Key(FuzzedDataProvider& input) { return Pick(input, kKeys, std::size(kKeys)); }
std::string Value(FuzzedDataProvider& input) { return Pick(input, kValues, std::size(kValues)); }

// A key or value that can stand in one line as written: a key holds no "=", neither holds
// a line feed.
bool FitsLine(std::string_view text, bool is_key) {
  return text.find('\n') == std::string_view::npos &&
         (!is_key || text.find('=') == std::string_view::npos);
}

struct Entry {
  std::string key;    // trimmed, as in the file
  std::string value;  // trimmed
};

// The split is at the first "=", so a value may hold more of them; a line with no "=" is not an
// entry.
std::optional<Entry> Split(std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Entry{std::string(platform::Trim(line.substr(0, equals))),
               std::string(platform::Trim(line.substr(equals + 1)))};
}

// Keys match case-insensitively once trimmed, so "member " and "MEMBER" are the same key.
bool SameKey(std::string_view a, std::string_view b) {
  return platform::UpperCase(platform::Trim(a)) == platform::UpperCase(platform::Trim(b));
}

bool HasKey(std::string_view line, std::string_view key) {
  std::optional<Entry> entry = Split(line);
  return entry && SameKey(entry->key, key);
}

// Every line ends with CR LF, the last one too, so any expected rewrite ends each kept line.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The databank as it stands: nullopt when absent.
std::optional<std::string> Bank() { return fuzz::Box().Read(kHostBank); }

// Lines with no "=" are kept, since HasKey is false for them.
std::vector<std::string> LinesWithout(const std::string& bytes, std::string_view key) {
  std::vector<std::string> kept;
  for (const std::string& line : fuzz::Lines(bytes)) {
    if (!HasKey(line, key)) kept.push_back(line);
  }
  return kept;
}

// What appending one line to the databank's bytes gives: an unended last line is ended
// first, so that the new line never joins it.
std::string Appended(const std::string& bytes, std::string_view line) {
  std::string ended = bytes;
  // For "a=1" and the line "b=2" this gives "a=1\r\nb=2\r\n"; empty bytes give just "b=2\r\n".
  if (!ended.empty() && ended.back() != '\n') ended += "\r\n";
  return ended + std::string(line) + "\r\n";
}

void CheckQuery(const std::optional<std::string>& before, const std::string& key) {
  std::optional<std::string> expected;
  // The expected value is that of the first entry whose key matches; no match expects "".
  for (const std::string& line : fuzz::Lines(before.value_or(""))) {
    std::optional<Entry> entry = Split(line);
    if (entry && SameKey(entry->key, key)) {
      expected = entry->value;
      break;
    }
  }
  fuzz::Check(Data::Query(kBank, key) == expected.value_or(""), "Query gives the first value");
  // A key whose first value is empty leaves the databank with all its lines.
  bool removes = expected && expected->empty();
  // Where the first value is empty, the expected bytes are the lines without any line of the key;
  // otherwise Query must not change a byte.
  fuzz::Check(Bank() == (removes ? Joined(LinesWithout(*before, key)) : before),
              "Query changes only an empty key");
}

void CheckSetEntry(const std::optional<std::string>& before, const std::string& key,
                   const std::string& value) {
  Data::SetEntry(kBank, key, value);
  if (!Data::StorableKey(key) || !Data::StorableValue(value)) {
    return fuzz::Check(Bank() == before, "SetEntry refuses what would not read back");
  }
  std::optional<std::string> expected = before;
  std::vector<std::string> kept;
  bool left_out = false;
  for (const std::string& line : fuzz::Lines(before.value_or(""))) {
    // Lines without "=" are dropped as well, so any rewrite also drops them.
    bool drop = !Split(line) || HasKey(line, key);
    left_out = left_out || drop;
    if (!drop) kept.push_back(line);
  }
  std::string line = key + "=" + value;
  // For "a=1\r\nb=2" with key "A" and value "3", the result is "b=2\r\nA=3\r\n"; an empty value
  // drops the key with no new line. Where nothing is dropped and the value is empty, the bytes
  // stay as they were.
  if (left_out) {
    expected = Joined(kept) + (value.empty() ? "" : line + "\r\n");
  } else if (!value.empty()) {
    expected = Appended(before.value_or(""), line);
  }
  fuzz::Check(Bank() == expected, "SetEntry leaves the key's line last, all others kept");
  std::string_view trimmed = platform::Trim(value);
  // A value that trims to blank is not queried, since CheckQuery expects Query on an empty value
  // to remove the key's lines.
  if (!trimmed.empty()) fuzz::Check(Data::Query(kBank, key) == trimmed, "Query after SetEntry");
}

// SetEntries against what it means: its settings made one after another by SetEntry, from
// the same bytes.
void CheckSetEntries(const std::optional<std::string>& before, FuzzedDataProvider& input) {
  std::vector<std::string> keys;
  std::vector<std::string> values;
  // One to four settings, whose keys may repeat, so later settings of a key meet earlier ones.
  for (int count = input.ConsumeIntegralInRange(1, 4); count > 0; --count) {
    keys.push_back(Key(input));
    values.push_back(Value(input));
  }
  std::vector<Data::Setting> settings;
  for (std::size_t i = 0; i < keys.size(); ++i) settings.push_back({keys[i], values[i]});
  Data::SetEntries(kBank, settings);
  const std::optional<std::string> together = Bank();
  // The databank goes back to its earlier bytes, or to absent, so that the SetEntry sequence
  // starts where SetEntries did.
  if (before) {
    fuzz::Box().Write(kHostBank, *before);
  } else {
    fuzz::Box().Remove(kHostBank);
  }
  for (std::size_t i = 0; i < keys.size(); ++i) Data::SetEntry(kBank, keys[i], values[i]);
  fuzz::Check(Bank() == together, "SetEntries leaves what its settings one after another leave");
}

void CheckRemoveAllSerials(const std::optional<std::string>& before, const std::string& text) {
  Data::RemoveAllSerials(kBank, text);
  // An absent databank must stay absent.
  if (!before) return fuzz::Check(!Bank(), "RemoveAllSerials creates nothing");
  std::string part = platform::UpperCase(platform::Trim(text));
  std::vector<std::string> kept;
  for (const std::string& line : fuzz::Lines(*before)) {
    std::optional<Entry> entry = Split(line);
    // A line goes when its trimmed key, in upper case, holds the trimmed text in upper case: "
    // mem" removes "Member1" and "OldMember5". Empty text matches every key, and lines with no "="
    // always stay.
    if (!entry || platform::UpperCase(entry->key).find(part) == std::string::npos) {
      kept.push_back(line);
    }
  }
  fuzz::Check(Bank() == Joined(kept), "RemoveAllSerials removes the keys holding the text");
}

void CheckSearches(const std::optional<std::string>& before, const std::string& key,
                   const std::string& value, std::int32_t n) {
  std::string found, holder;
  Data::KeyValue at_line;
  std::string last_key;
  std::int32_t count = 0;
  std::string wanted = platform::UpperCase(platform::Trim(value));
  for (const std::string& line : fuzz::Lines(before.value_or(""))) {
    std::optional<Entry> entry = Split(line);
    // found ends as the key of the last entry that matches, not the first.
    if (entry && platform::UpperCase(entry->value) == wanted &&
        platform::UpperCase(entry->key).find(platform::UpperCase(platform::Trim(key))) !=
            std::string::npos) {
      found = entry->key;
    }
    // The value side is taken raw from just past the first "="; line.find runs only when entry
    // holds, so the line has a "=".
    if (entry && platform::Contains(line.substr(line.find('=') + 1), platform::Trim(value), true)) {
      holder = entry->key;
    }
    if (entry) last_key = entry->key;
    // count numbers every line from 1, entries or not; for n of 0, -1 or past the last line,
    // at_line stays empty.
    if (++count == n) {
      // A line with no "=" reports the key of the latest entry before it and its own trimmed text.
      at_line = {last_key, entry ? entry->value : std::string(platform::Trim(line))};
    }
  }
  fuzz::Check(Data::FindSerial(kBank, key, value) == found, "FindSerial");
  fuzz::Check(Data::FindEntry(kBank, value) == holder, "FindEntry");
  Data::KeyValue got = Data::QueryByLineNumber(kBank, n);
  fuzz::Check(got.Key == at_line.Key && got.Value == at_line.Value, "QueryByLineNumber");
  // Its result is not modelled; the call is there so that the check below covers it too.
  Data::FindSerialIndex(kBank, key, value);
  fuzz::Check(Bank() == before, "searches change nothing");
}

void RunOne(FuzzedDataProvider& input) {
  std::optional<std::string> before = Bank();
  std::string key = Key(input);
  std::string value = Value(input);
  // Operations with keys or values that cannot stand in one line still run; only their model
  // checks are skipped.
  bool fits = FitsLine(key, true) && FitsLine(value, false);
  switch (input.ConsumeIntegralInRange(0, 12)) {
    case 0:
      if (fits)
        CheckQuery(before, key);
      else
        Data::Query(kBank, key);
      break;
    case 1:
      CheckSetEntry(before, key, value);
      break;
    case 2:
      Data::RemoveEntry(kBank, key);
      if (fits)
        fuzz::Check(Bank() == (before ? Joined(LinesWithout(*before, key)) : before),
                    "RemoveEntry removes every line of the key, only those");
      break;
    case 3: {
      // The index is read before the append, so element names the element that AppendSerial is
      // expected to fill.
      std::int32_t index = Data::NextSerialIndex(kBank, key);
      fuzz::Check(index >= 1, "NextSerialIndex from 1");
      Data::AppendSerial(kBank, key, value);
      std::string element = key + platform::DecimalText(index);
      std::string_view trimmed = platform::Trim(value);
      if (Data::StorableKey(element) && Data::StorableValue(value) && !trimmed.empty()) {
        fuzz::Check(Data::Query(kBank, element) == trimmed,
                    "AppendSerial sets the first free element");
      }
      break;
    }
    case 4: {
      // The range takes in zero and negative indexes.
      std::int32_t index = input.ConsumeIntegralInRange(-3, 12);
      Data::SimpleAddSerial(kBank, key, value, index);
      // Unlike AppendSerial's element, this one is made from the trimmed key.
      std::string element = std::string(platform::Trim(key)) + platform::DecimalText(index);
      if (fits) {
        // The databank is rewritten without the element's lines only where it holds one (or
        // where the trace asks for the rewrite); else the line is appended to its bytes.
        std::string bytes = before.value_or("");
        std::vector<std::string> rest = LinesWithout(bytes, element);
        // Data::DatabankTraceOn flips in case 10, so the expected bytes depend on the steps
        // before.
        bool rewritten = Data::DatabankTraceOn || rest.size() != fuzz::Lines(bytes).size();
        std::string line = element + "=" + value;
        fuzz::Check(Bank() == (rewritten ? Joined(rest) + line + "\r\n" : Appended(bytes, line)),
                    "SimpleAddSerial leaves the element's one line last");
      }
      break;
    }
    case 5:
      Data::RemoveSerial(kBank, key, value);
      break;
    case 6:
      CheckRemoveAllSerials(before, key);
      break;
    case 7:
      if (fits) CheckSearches(before, key, value, input.ConsumeIntegralInRange(-1, 20));
      break;
    case 8:
      Data::CreateDatabank(kBank);
      // An existing databank keeps its bytes; an absent one is created holding only the flag line.
      fuzz::Check(Bank() == before.value_or("INTERNAL FLAG = EXISTS!\r\n"), "CreateDatabank");
      break;
    case 9:
      // Deletion comes once in eight tries, so most steps meet an existing databank.
      if (input.ConsumeIntegralInRange(0, 7) == 0) Data::DeleteDatabank(kBank);
      break;
    case 10:
      Data::DatabankTraceOn = !Data::DatabankTraceOn;
      break;
    case 11:
      CheckSetEntries(before, input);
      break;
    default:
      Data::NextSerialIndex(kBank, key);
      break;
  }
  // The check runs after every operation, even those with no model.
  fuzz::Check(fuzz::LeftoverSwapFiles().empty(), "no swap file left");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Each input starts from a fresh state, so no step of one input sees another's files.
  fuzz::FreshStart();
  // Half the inputs start with a databank of up to 512 input bytes, the rest with none.
  if (input.ConsumeBool()) fuzz::Box().Write(kHostBank, input.ConsumeRandomLengthString(512));
  // At most 24 operations are run, fewer when the input runs out.
  for (int step = 0; step < 24 && input.remaining_bytes() > 0; ++step) RunOne(input);
  return 0;
}
