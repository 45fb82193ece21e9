// process_floor: the least that a whole process of kyt's databank commands has to do, as a
// plain C program does it on a host path, for the benchmarks to run beside kyt:
//
//   process_floor scan FILE KEY          reads FILE line by line up to KEY's line
//   process_floor replace FILE KEY LINE  a durable replace: FILE without KEY's lines and
//                                        with LINE at its end, through a new file renamed
//                                        over it, file and directory flushed
//   process_floor append FILE KEY LINE   reads FILE for KEY, appends LINE, flushes FILE
//
// Exits with 0 when every step worked (and scan found the key), 1 when one did not, 2 when
// the arguments are none of these.
#include <string>

#include "bench/floors.h"

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  bool worked;
  if (command == "scan" && argc == 4) {
    worked = floors::ScanForKey(argv[2], argv[3]);
  } else if (command == "replace" && argc == 5) {
    worked = floors::DurableReplace(argv[2], argv[3], argv[4]);
  } else if (command == "append" && argc == 5) {
    worked = floors::ReadAndAppendDurably(argv[2], argv[3], argv[4]);
  } else {
    return 2;
  }
  return worked ? 0 : 1;
}
