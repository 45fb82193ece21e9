/*
 * Gives each library test a start from emptied unit state: SetUp resets every unit first, then
 * initialises the databank and entry files on top of that.
 */
#include "tests/support/library_fixture.h"

#include "data/databank.h"
#include "file/entry_files.h"
#include "io/message_exchange.h"
#include "status/status.h"

namespace sandbox {

void ResetLibraryState() {
  Data::ResetUnitState();
  STATUS::ResetUnitState();
  File::ResetUnitState();
  IO::ResetUnitState();
}

void LibraryTest::SetUp() {
  ResetLibraryState();
  Data::InitDatabank();
  File::InitEntryFiles();
}

}  // namespace sandbox
