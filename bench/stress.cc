// stress: real kyt processes side by side on shared databanks and entry files, counting what
// gets lost. Each row prints one figure line; every figure should read 0.
//
//   stress [--quick] [KYT]
//
// Works in a fresh directory under $TMPDIR (or /tmp), which it removes at the end. --quick
// runs every row at a small size. Not part of the test suite: it takes minutes at full size.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string kyt_binary;
fs::path root;

struct Sizes {
  int replace_procs = 8, replaces = 1000;
  int mixed_procs = 4, mixed_ops = 1000;
  int add_procs = 8, adds = 1000;
  int append_procs = 8, appends = 250;
  int writers = 4, entries = 2500;
  int kills = 300, kill_lines = 100000;
  int take_kills = 300, take_entries = 20000;
  int read_queue = 5000, read_takes = 500, readers = 2, reads = 500;
  int disk_kib = 1024, disk_appenders = 2;
  int unguarded_queue = 2000, unguarded_appends = 3000, unguarded_takers = 2;
  int crowd_procs = 32, crowd_replaces = 25;
  int stops = 20, stop_lines = 200000;
  int remote_procs = 8, remote_replaces = 200, remote_readers = 4, remote_reads = 400;
};

Sizes QuickSizes() {
  Sizes s;
  s.replace_procs = 4, s.replaces = 40;
  s.mixed_procs = 2, s.mixed_ops = 40;
  s.add_procs = 4, s.adds = 40;
  s.append_procs = 4, s.appends = 25;
  s.writers = 3, s.entries = 40;
  s.kills = 20, s.kill_lines = 5000;
  s.take_kills = 20, s.take_entries = 2000;
  s.read_queue = 500, s.read_takes = 50, s.readers = 2, s.reads = 50;
  s.disk_kib = 64, s.disk_appenders = 1;
  s.unguarded_queue = 100, s.unguarded_appends = 200, s.unguarded_takers = 2;
  s.crowd_procs = 8, s.crowd_replaces = 10;
  s.stops = 3, s.stop_lines = 20000;
  s.remote_procs = 4, s.remote_replaces = 20, s.remote_readers = 2, s.remote_reads = 40;
  return s;
}

fs::path Host(const std::string& relative) { return root / relative; }

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Starts kyt with args; its standard output goes to out_fd (or nowhere), its standard error
// to the shared error log. Returns the process id, or -1 when no process could be made.
pid_t StartKyt(const std::vector<std::string>& args, int out_fd = -1) {
  std::vector<std::string> all = {kyt_binary};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::string err_log = Host("stderr.log");
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    int err = ::open(err_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(null, 0);
    ::dup2(out_fd >= 0 ? out_fd : null, 1);
    ::dup2(err, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The exit status of a kyt that could not be started: the one a shell gives.
constexpr int kNotStarted = 127;
// The exit status of kyt for arguments it does not understand.
constexpr int kWrongInput = 2;

// Every kyt command leaves one mark here when it ends, whichever process waited for it: "."
// when it ran, "x" when it could not (never started, or its arguments were refused), so that
// a row whose commands never ran says so instead of showing figures of 0.
fs::path CommandMarks() { return Host("commands"); }

void MarkCommand(bool ran) {
  int fd = ::open(CommandMarks().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return;
  [[maybe_unused]] ssize_t written = ::write(fd, ran ? "." : "x", 1);
  ::close(fd);
}

// Waits for the kyt process pid (as StartKyt gave it) and gives its exit status.
int Finish(pid_t pid) {
  int status = pid > 0 ? Wait(pid) : kNotStarted;
  MarkCommand(status != kNotStarted && status != kWrongInput);
  return status;
}

int Kyt(const std::vector<std::string>& args) { return Finish(StartKyt(args)); }

// Sends sig to the process pid as StartKyt gave it: never to -1, which is every process.
void Signal(pid_t pid, int sig) {
  if (pid > 0) ::kill(pid, sig);
}

// Kills the kyt process pid and gives its exit status: 128 + SIGKILL unless it ended before.
int KillKyt(pid_t pid) {
  Signal(pid, SIGKILL);
  return Finish(pid);
}

std::string ReadToEnd(int fd) {
  std::string out;
  char buf[4096];
  ssize_t got;
  while ((got = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(got));
  return out;
}

// A pipe whose ends no other kyt inherits, so that its reader meets the end of the output
// when the one kyt that writes it ends. Gives false when none could be made.
bool OutputPipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC) == 0; }

// Runs kyt and gives its standard output and exit status. With kill_after, kill -9 ends it
// that long after its start unless it ended before.
std::string KytOutput(const std::vector<std::string>& args, int* status,
                      std::optional<std::chrono::microseconds> kill_after = std::nullopt) {
  int fds[2];
  if (!OutputPipe(fds)) {
    *status = Finish(-1);
    return std::string();
  }
  pid_t pid = StartKyt(args, fds[1]);
  ::close(fds[1]);
  if (kill_after) {
    std::this_thread::sleep_for(*kill_after);
    Signal(pid, SIGKILL);
  }
  std::string out = ReadToEnd(fds[0]);
  ::close(fds[0]);
  *status = Finish(pid);
  return out;
}

// The file in which side-by-side process p leaves what it found: a child's figures reach the
// parent through it.
fs::path Findings(int p) { return Host("findings." + std::to_string(p)); }

// Runs body(i) for i from 0 to count - 1, each in its own process, all at once. Each starts
// without findings, so that none are left from an earlier row.
void SideBySide(int count, const std::function<void(int)>& body) {
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) fs::remove(Findings(i));
  for (int i = 0; i < count; ++i) {
    pid_t pid = ::fork();
    if (pid == 0) {
      body(i);
      ::_exit(0);
    }
    if (pid > 0) children.push_back(pid);
  }
  for (pid_t pid : children) Wait(pid);
}

// The databank's entries: key (as written) to value, first line of a key winning.
std::map<std::string, std::string> Entries(const fs::path& path) {
  std::map<std::string, std::string> entries;
  std::istringstream in(ReadAll(path));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t eq = line.find('=');
    if (eq != std::string::npos) entries.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return entries;
}

// How many kyt commands ran, and how many could not, since the last row was printed.
struct CommandsRun {
  long ran = 0, not_run = 0;
};

// Whether some row had kyt commands that could not run: the run then ends with status 1.
bool some_not_run = false;

CommandsRun CommandsSinceLastRow() {
  static std::size_t seen = 0;
  std::string marks = ReadAll(CommandMarks());
  CommandsRun since;
  for (std::size_t i = seen; i < marks.size(); ++i) ++(marks[i] == '.' ? since.ran : since.not_run);
  seen = marks.size();
  return since;
}

// Prints a row's figures; where some of its kyt commands could not run, says so, and where
// none could, says that instead of the figures, which then count nothing.
void Row(const std::string& what, const std::string& figures) {
  CommandsRun since = CommandsSinceLastRow();
  std::string not_run = std::to_string(since.not_run) +
                        " kyt commands could not start or were refused as wrong input";
  std::string shown = figures;
  some_not_run = some_not_run || since.not_run > 0;
  if (since.not_run > 0)
    shown = since.ran == 0 ? "did not run: " + not_run : figures + "; " + not_run;
  std::printf("%-62s %s\n", what.c_str(), shown.c_str());
  std::fflush(stdout);
}

std::string Key(const char* prefix, int p, int i) {
  return prefix + std::to_string(p) + "_" + std::to_string(i);
}

// procs processes replace changes keys each, one key of its own per change, while readers
// processes query a key that is always there reads times each. Every exit status is checked
// against the file: an exit 0 whose change is missing is lost, any other whose change is
// there was false. Every read must find the databank.
void Replaces(int procs, int changes, int readers = 0, int reads = 0,
              const std::string& where = "") {
  std::string bank;
  for (int p = 0; p < procs; ++p)
    for (int i = 0; i < changes; ++i) bank += Key("K", p, i) + "=old\r\n";
  WriteAll(Host("c/Replace"), bank);
  SideBySide(procs + readers, [&](int p) {
    std::string found;
    if (p < procs) {
      for (int i = 0; i < changes; ++i)
        found += Kyt({"set", "C:\\Replace", Key("K", p, i), "new"}) == 0 ? '0' : 'x';
    } else {
      int absent = 0;
      for (int i = 0; i < reads; ++i) absent += Kyt({"query", "C:\\Replace", "K0_0"}) != 0;
      found = std::to_string(absent);
    }
    WriteAll(Findings(p), found);
  });
  std::map<std::string, std::string> entries = Entries(Host("c/Replace"));
  int lost = 0, false_exits = 0, absent = 0;
  for (int p = 0; p < procs; ++p) {
    std::string exits = ReadAll(Findings(p));
    for (int i = 0; i < changes; ++i) {
      bool there = entries[Key("K", p, i)] == "new";
      bool done = i < static_cast<int>(exits.size()) && exits[i] == '0';
      lost += done && !there;
      false_exits += !done && there;
    }
  }
  for (int p = procs; p < procs + readers; ++p) absent += std::stoi("0" + ReadAll(Findings(p)));
  std::string figures = "changes lost " + std::to_string(lost) + " of " +
                        std::to_string(procs * changes) + ", false exit statuses " +
                        std::to_string(false_exits);
  std::string what =
      std::to_string(procs) + " processes x " + std::to_string(changes) + " replaces";
  if (readers > 0) {
    what += ", " + std::to_string(readers) + " readers x " + std::to_string(reads);
    figures +=
        ", absent reads " + std::to_string(absent) + " of " + std::to_string(readers * reads);
  }
  Row(what + where, figures);
}

// The replaces with readers again, with drive C served through a FUSE passthrough (bindfs),
// where a name that a rename passes over can look absent for a moment, as on NFS or SMB.
// The locks lie on files served there too. Skipped with the reason where bindfs cannot mount.
void RemoteReplaces(int procs, int changes, int readers, int reads) {
  const std::string what = "replaces and reads on a FUSE passthrough";
  if (::access("/usr/bin/bindfs", X_OK) != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) {
    Row(what, "skipped: bindfs or /dev/fuse is missing");
    return;
  }
  fs::create_directories(Host("fuse"));
  std::string folders = "'" + Host("c").string() + "' '" + Host("fuse").string() + "'";
  if (std::system(("bindfs " + folders).c_str()) != 0) {
    Row(what, "skipped: bindfs could not mount a folder here");
    return;
  }
  ::setenv("KYT_DRIVE_C", Host("fuse").c_str(), 1);
  Replaces(procs, changes, readers, reads, " (FUSE)");
  ::setenv("KYT_DRIVE_C", Host("c").c_str(), 1);
  if (std::system(("fusermount -u '" + Host("fuse").string() + "'").c_str()) != 0)
    Row(what, "could not unmount " + Host("fuse").string());
}

void Mixed(int procs, int ops) {
  std::string bank;
  for (int p = 0; p < procs; ++p)
    for (int i = 0; i < ops; ++i) bank += Key("R", p, i) + "=old\r\n";
  WriteAll(Host("c/Mixed"), bank);
  SideBySide(2 * procs, [&](int p) {
    bool adder = p < procs;
    for (int i = 0; i < ops; ++i) {
      Kyt({"set", "C:\\Mixed", Key(adder ? "N" : "R", p % procs, i), "new"});
    }
  });
  std::map<std::string, std::string> entries = Entries(Host("c/Mixed"));
  int gone = 0, lost = 0;
  for (int p = 0; p < procs; ++p) {
    for (int i = 0; i < ops; ++i) {
      gone += entries[Key("N", p, i)] != "new";
      lost += entries[Key("R", p, i)] != "new";
    }
  }
  std::string of = " of " + std::to_string(procs * ops);
  Row(std::to_string(procs) + " adding new keys while " + std::to_string(procs) + " replace, x " +
          std::to_string(ops),
      "new keys gone " + std::to_string(gone) + of + ", changes lost " + std::to_string(lost) + of);
}

void SerialAdds(int procs, int adds) {
  fs::remove(Host("c/Adds"));
  SideBySide(procs, [&](int p) {
    for (int i = 0; i < adds; ++i) {
      int index = p * adds + i + 1;
      Kyt({"serial", "add", "C:\\Adds", "Member", Key("v", p, i), std::to_string(index)});
    }
  });
  std::map<std::string, std::string> entries = Entries(Host("c/Adds"));
  int lost = 0;
  for (int p = 0; p < procs; ++p)
    for (int i = 0; i < adds; ++i)
      lost += entries["Member" + std::to_string(p * adds + i + 1)] != Key("v", p, i);
  Row(std::to_string(procs) + " x " + std::to_string(adds) + " serial add (distinct indexes)",
      "values lost " + std::to_string(lost) + " of " + std::to_string(procs * adds));
}

void SerialAppends(int procs, int appends) {
  fs::remove(Host("c/Appends"));
  SideBySide(procs, [&](int p) {
    for (int i = 0; i < appends; ++i) {
      Kyt({"serial", "append", "C:\\Appends", "Member", Key("v", p, i)});
    }
  });
  std::map<std::string, std::string> entries = Entries(Host("c/Appends"));
  std::set<std::string> in_list;
  int index = 1;
  for (; entries.count("Member" + std::to_string(index)); ++index) {
    in_list.insert(entries["Member" + std::to_string(index)]);
  }
  int stranded = 0;
  for (const auto& [key, value] : entries) {
    if (key.rfind("Member", 0) == 0 && std::stoi(key.substr(6)) > index) ++stranded;
  }
  int lost = 0;
  for (int p = 0; p < procs; ++p)
    for (int i = 0; i < appends; ++i) lost += !in_list.count(Key("v", p, i));
  Row(std::to_string(procs) + " x " + std::to_string(appends) + " serial append",
      "values lost " + std::to_string(lost) + " of " + std::to_string(procs * appends) +
          ", stranded beyond a gap " + std::to_string(stranded));
}

// The lines of text without their line endings, empty ones left out.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool IsHeader(const std::string& line) { return line.starts_with("---"); }

// The texts of the entries of an entry file: its lines but the header lines.
std::vector<std::string> EntryTexts(const std::string& file) {
  std::vector<std::string> texts = Lines(file);
  std::erase_if(texts, IsHeader);
  return texts;
}

// The texts prefix000000, prefix000001, ... of count entries: all of one length, so that
// the part of one that a killed take printed is none of them.
std::vector<std::string> Texts(const std::string& prefix, int count) {
  std::vector<std::string> texts;
  char number[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(number, sizeof number, "%06d", i);
    texts.push_back(prefix + number);
  }
  return texts;
}

constexpr char kHeader[] = "--- Entry by CFP Default on 01-02-2025 10:11:12\r\n";

// An entry file holding one entry of each text, in order. *starts, when given, receives where
// each entry begins in it, and then its length: a queue that lost its first n entries holds what
// follows starts[n].
std::string QueueFile(const std::vector<std::string>& texts,
                      std::vector<std::size_t>* starts = nullptr) {
  std::string file;
  for (const std::string& text : texts) {
    if (starts != nullptr) starts->push_back(file.size());
    file += kHeader + text + "\r\n";
  }
  if (starts != nullptr) starts->push_back(file.size());
  return file;
}

// How many entries the entry file at path lacks of queue (made by QueueFile) when it holds
// the whole queue or a whole tail of it; -1 when it is absent or holds anything else.
int TakenFrom(const std::string& queue, const std::vector<std::size_t>& starts,
              const fs::path& path) {
  if (!fs::exists(path)) return -1;
  std::string now = ReadAll(path);
  if (now.size() > queue.size()) return -1;
  std::size_t from = queue.size() - now.size();
  auto at = std::lower_bound(starts.begin(), starts.end(), from);
  if (at == starts.end() || *at != from || queue.compare(from, now.size(), now) != 0) return -1;
  return static_cast<int>(at - starts.begin());
}

// How many times each line occurs.
std::map<std::string, int> Count(const std::vector<std::string>& lines) {
  std::map<std::string, int> counts;
  for (const std::string& line : lines) ++counts[line];
  return counts;
}

int CountOf(const std::map<std::string, int>& counts, const std::string& line) {
  auto it = counts.find(line);
  return it == counts.end() ? 0 : it->second;
}

// What came out of a queue: each message should be printed by one take or be left in the
// file, once.
struct Accounted {
  int lost = 0;        // neither printed nor left
  int duplicated = 0;  // printed or left more than once
  int excused = 0;     // duplicated, but only by takes killed after they printed
};

// Accounts for messages against what takes printed and what the file holds. killed holds
// what takes printed that were killed before they could remove it: the entry stays for the
// next take, so such a copy is expected.
Accounted Account(const std::vector<std::string>& messages,
                  const std::map<std::string, int>& printed, const std::map<std::string, int>& left,
                  const std::map<std::string, int>& killed = {}) {
  Accounted accounted;
  for (const std::string& message : messages) {
    int copies = CountOf(printed, message) + CountOf(left, message);
    int expected = 1 + CountOf(killed, message);
    accounted.lost += copies == 0;
    accounted.duplicated += copies > expected;
    accounted.excused += copies > 1 && copies <= expected;
  }
  return accounted;
}

// Runs side in a process of its own while here runs in this one, and waits for both.
void Meanwhile(const std::function<void()>& side, const std::function<void()>& here) {
  pid_t pid = ::fork();
  if (pid == 0) {
    side();
    ::_exit(0);
  }
  if (pid < 0) side();
  here();
  if (pid > 0) Wait(pid);
}

// What the takes of a queue printed.
struct Taken {
  std::map<std::string, int> printed;  // how many takes printed each line
  int run_together = 0;                // takes that printed more than one line
};

// consumers processes take from the entry file name (a Windows path) until the file done
// exists, and then on until empty_takes takes in a row after it found nothing.
Taken TakeUntilDone(const std::string& name, int consumers, const fs::path& done, int empty_takes) {
  SideBySide(consumers, [&](int c) {
    std::string printed;
    int run_together = 0;
    for (int empty_after_done = 0;;) {
      bool writers_done = fs::exists(done);
      if (writers_done && empty_after_done >= empty_takes) break;
      int status = 0;
      std::vector<std::string> lines = Lines(KytOutput({"entry", "take", name}, &status));
      for (const std::string& line : lines) printed += line + "\n";
      run_together += lines.size() > 1;
      empty_after_done = lines.empty() && writers_done ? empty_after_done + 1 : 0;
    }
    WriteAll(Findings(c), std::to_string(run_together) + "\n" + printed);
  });
  Taken taken;
  for (int c = 0; c < consumers; ++c) {
    std::vector<std::string> lines = Lines(ReadAll(Findings(c)));
    if (lines.empty()) continue;
    taken.run_together += std::stoi(lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) ++taken.printed[lines[i]];
  }
  return taken;
}

void Queue(int writers, int entries, int consumers) {
  fs::path file = Host("c/Queue.POF");
  fs::remove(file);
  fs::path done = Host("writers.done");
  fs::remove(done);
  std::vector<std::string> messages;
  for (int p = 0; p < writers; ++p)
    for (int i = 0; i < entries; ++i) messages.push_back(Key("w", p, i));
  Taken taken;
  Meanwhile(
      [&] {
        SideBySide(writers, [&](int p) {
          for (int i = 0; i < entries; ++i)
            Kyt({"entry", "write", "C:\\Queue.POF", Key("w", p, i)});
        });
        WriteAll(done, "");
      },
      // Once the writers are done, three empty takes in a row end a consumer.
      [&] { taken = TakeUntilDone("C:\\Queue.POF", consumers, done, 3); });
  std::vector<std::string> left = EntryTexts(ReadAll(file));
  Accounted accounted = Account(messages, taken.printed, Count(left));
  Row(std::to_string(writers) + " writers x " + std::to_string(entries) + " entries, " +
          std::to_string(consumers) + " consumer" + (consumers > 1 ? "s" : ""),
      "duplicated " + std::to_string(accounted.duplicated) + ", lost " +
          std::to_string(accounted.lost) + ", left (stalled) " + std::to_string(left.size()) +
          " of " + std::to_string(messages.size()));
}

// readers processes read the top entry reads times each while takes are taken from a queue of
// queued entries, more than the takes: every read must print one whole entry of the queue.
void ReadsBesideTakes(int queued, int takes, int readers, int reads) {
  const std::string name = "C:\\Read.POF";
  std::vector<std::string> texts = Texts("r", queued);
  WriteAll(Host("c/Read.POF"), QueueFile(texts));
  std::set<std::string> entries;
  for (const std::string& text : texts) entries.insert(text + "\r\n");
  SideBySide(1 + readers, [&](int p) {
    if (p == readers) {
      for (int i = 0; i < takes; ++i) Kyt({"entry", "take", name});
      return;
    }
    int none = 0, failed = 0;
    for (int i = 0; i < reads; ++i) {
      int status = 0;
      std::string out = KytOutput({"entry", "read", name}, &status);
      none += status == 1;
      failed += status != 1 && (status != 0 || !entries.count(out));
    }
    WriteAll(Findings(p), std::to_string(none) + " " + std::to_string(failed));
  });
  int none = 0, failed = 0;
  for (int p = 0; p < readers; ++p) {
    std::istringstream found(ReadAll(Findings(p)));
    int reader_none = 0, reader_failed = reads;  // a reader that left nothing read nothing
    found >> reader_none >> reader_failed;
    none += reader_none;
    failed += reader_failed;
  }
  Row(std::to_string(readers) + " readers x " + std::to_string(reads) + " beside " +
          std::to_string(takes) + " takes, queue >= " + std::to_string(queued - takes),
      "reads that found no entry " + std::to_string(none) + ", failed " + std::to_string(failed) +
          " of " + std::to_string(readers * reads));
}

// Appends an entry to the entry file at path as a program of the family that takes no lock
// does: opened for appending by its name, the header line in one write, the text line in a
// second after a pause of stall, closed.
void AppendUnguarded(const fs::path& path, const std::string& text,
                     std::chrono::microseconds stall) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  std::string line = text + "\r\n";
  [[maybe_unused]] ssize_t header = ::write(fd, kHeader, std::strlen(kHeader));
  if (stall.count() > 0) std::this_thread::sleep_for(stall);
  [[maybe_unused]] ssize_t body = ::write(fd, line.data(), line.size());
  ::close(fd);
}

// A program of the family that takes no lock appends entries while takers take from the
// queue, which starts with queued entries so that every take copies a queue. The appender
// writes an entry's two lines back to back, as such a program does, or with a random pause of
// up to stall_us between them, as a slow one might; it pauses a random 0 to 2 ms between
// entries, so that its appends fall at every point of the takes. Every entry must come out
// of one take or stay in the file, once, and on its own.
void UnguardedBesideTakes(int queued, int appends, int takers, int stall_us) {
  fs::path file = Host("c/Unguarded.POF");
  fs::path done = Host("appender.done");
  fs::remove(done);
  std::vector<std::string> texts = Texts("q", queued), appended = Texts("u", appends);
  WriteAll(file, QueueFile(texts));
  Taken taken;
  Meanwhile(
      [&] {
        std::mt19937 random(13579);
        for (const std::string& text : appended) {
          std::this_thread::sleep_for(std::chrono::microseconds(random() % 2001));
          std::chrono::microseconds stall(stall_us == 0 ? 0 : random() % (stall_us + 1));
          AppendUnguarded(file, text, stall);
        }
        WriteAll(done, "");
      },
      [&] { taken = TakeUntilDone("C:\\Unguarded.POF", takers, done, 0); });
  std::vector<std::string> left = EntryTexts(ReadAll(file));
  texts.insert(texts.end(), appended.begin(), appended.end());
  Accounted accounted = Account(texts, taken.printed, Count(left));
  std::string how = stall_us == 0 ? ""
                                  : ", up to " + std::to_string(stall_us / 1000) +
                                        " ms "
                                        "between its lines";
  Row("unguarded appender x " + std::to_string(appends) + " beside " + std::to_string(takers) +
          " takers, " + std::to_string(queued) + " queued" + how,
      "lost " + std::to_string(accounted.lost) + ", duplicated " +
          std::to_string(accounted.duplicated) + ", run into another entry " +
          std::to_string(taken.run_together) + " of " + std::to_string(texts.size()) + " (" +
          std::to_string(left.size()) + " left)");
}

// What SetEntry makes of a databank of entries only when key has a line: the key's line
// leaves its place and the new one comes last.
std::string Replaced(const std::string& bank, const std::string& key, const std::string& value) {
  std::string padded = "\n" + bank;
  std::string line = key + "=" + value + "\r\n";
  std::size_t at = padded.find("\n" + key + "=");
  if (at == std::string::npos) return bank + line;
  std::size_t end = padded.find('\n', at + 1);
  return padded.substr(1, at) + padded.substr(end + 1) + line;
}

// The swap files in the system directory whose names begin with prefix.
struct SwapFiles {
  int count = 0;
  std::uintmax_t bytes = 0;
};

SwapFiles SwapFilesNamed(const std::string& prefix) {
  SwapFiles swaps;
  for (const fs::directory_entry& entry : fs::directory_iterator(Host("c/Temp"))) {
    if (!entry.path().filename().string().starts_with(prefix)) continue;
    ++swaps.count;
    swaps.bytes += entry.file_size();
  }
  return swaps;
}

// Runs kyt clean-swaps 0, which looks for the files of entry swaps in folder too, and says
// how many swap files whose names begin with prefix were in the system directory before, and
// how many after.
std::string CleanSwaps(const std::string& prefix, const std::string& folder) {
  SwapFiles left = SwapFilesNamed(prefix);
  Kyt({"clean-swaps", "0", folder});
  return "swap files left " + std::to_string(left.count) + " (" +
         std::to_string(left.bytes / 1024) +
         " KiB), after clean-swaps 0: " + std::to_string(SwapFilesNamed(prefix).count);
}

// Writes a databank of lines keys Key0, Key1, ... at relative (a file below drive C named
// by the Windows path name), replaces Key0 once, and gives how long that took in
// microseconds, so that a signal can be sent in the middle of a replace. *content receives
// the databank's bytes afterwards.
long LargeBank(const std::string& relative, const std::string& name, int lines,
               std::string* content) {
  content->clear();
  for (int i = 0; i < lines; ++i)
    *content += "Key" + std::to_string(i) + "=" + std::string(40, 'x') + "\r\n";
  WriteAll(Host(relative), *content);
  auto start = std::chrono::steady_clock::now();
  Kyt({"set", name, "Key0", "timing"});
  auto took = std::chrono::steady_clock::now() - start;
  *content = Replaced(*content, "Key0", "timing");
  return std::chrono::duration_cast<std::chrono::microseconds>(took).count();
}

void Kills(int kills, int lines) {
  fs::path bank = Host("c/Large");
  std::string content;
  long took_us = LargeBank("c/Large", "C:\\Large", lines, &content);
  std::mt19937 random(12345);
  int neither = 0, killed = 0;
  for (int k = 0; k < kills; ++k) {
    std::string key = "Key" + std::to_string(1 + k % (lines - 1));
    std::string value = "v" + std::to_string(k);
    pid_t pid = StartKyt({"set", "C:\\Large", key, value});
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (took_us + 1)));
    killed += KillKyt(pid) == 128 + SIGKILL;
    std::string now = ReadAll(bank);
    std::string changed = Replaced(content, key, value);
    if (now == changed) {
      content = changed;
    } else if (now != content) {
      ++neither;
      content = now;
    }
  }
  Row("kill -9 during a replace, " + std::to_string(kills) + " times on " + std::to_string(lines) +
          " lines",
      "neither old nor new " + std::to_string(neither) + " (" + std::to_string(killed) +
          " killed); " + CleanSwaps("DSP.", "C:\\"));
}

// kill -9 at random points of takes from a long queue, then clean-swaps. After every kill the
// entry file must be there and hold the whole old queue or the whole new one; in the end
// every entry must have been printed by a take or still be in the file. A take killed after
// it printed its entry, before it removed it, leaves it for the next take, which prints it
// again: such copies are counted apart.
void KilledTakes(int kills, int entries) {
  const std::string name = "C:\\Killed.POF";
  fs::path file = Host("c/Killed.POF");
  std::vector<std::string> texts = Texts("k", entries);
  std::vector<std::size_t> starts;
  std::string queue = QueueFile(texts, &starts);
  WriteAll(file, queue);
  std::map<std::string, int> printed, printed_by_killed;
  // One take whole, timed, so that the kills fall within takes.
  int status = 0;
  auto start = std::chrono::steady_clock::now();
  for (const std::string& line : Lines(KytOutput({"entry", "take", name}, &status)))
    ++printed[line];
  auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::mt19937 random(2468);
  int killed = 0, not_whole = 0;
  int top = TakenFrom(queue, starts, file);
  for (int k = 0; k < kills; ++k) {
    std::chrono::microseconds kill_after(random() % (took.count() + 1));
    std::string out = KytOutput({"entry", "take", name}, &status, kill_after);
    bool was_killed = status == 128 + SIGKILL;
    killed += was_killed;
    for (const std::string& line : Lines(out)) {
      ++printed[line];
      if (was_killed) ++printed_by_killed[line];
    }
    int now = TakenFrom(queue, starts, file);
    not_whole += now < 0 || (now != top && now != top + 1);
    top = now < 0 ? top : now;
  }
  std::string swaps = CleanSwaps("CFP.", "C:\\");
  Accounted accounted =
      Account(texts, printed, Count(EntryTexts(ReadAll(file))), printed_by_killed);
  Row("kill -9 during a take, " + std::to_string(kills) + " times on " + std::to_string(entries) +
          " entries",
      "lost " + std::to_string(accounted.lost) + ", duplicated " +
          std::to_string(accounted.duplicated) + " (+" + std::to_string(accounted.excused) +
          " by takes killed after printing), file absent or not a whole queue " +
          std::to_string(not_whole) + " (" + std::to_string(killed) + " killed); " + swaps);
}

// One command that appends to a file, as the full disk row runs it.
struct AppendKind {
  std::string file;  // on the full disk
  // The command's arguments to append value to the file name (a Windows path); the value
  // begins with token.
  std::function<std::vector<std::string>(const std::string& name, const std::string& token,
                                         const std::string& value)>
      args;
  std::regex record;  // a whole record it writes, its lines with their CR, the token first
  int lines;          // how many lines a record spans
};

// The value that the append named by token appends: long, so that a line often crosses the
// end of a page, where a full disk cuts it.
std::string AppendedValue(const std::string& token) { return token + "-" + std::string(300, 'x'); }

std::vector<AppendKind> AppendKinds() {
  const std::string value = "(\\w+)-x{300}\r";
  const std::string stamp = "\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d";
  using Args = std::vector<std::string>;
  return {
      {"Set",
       [](auto& name, auto& token, auto& value) {
         return Args{"set", name, "K" + token, value};
       },
       std::regex("K\\w+=" + value), 1},
      {"Serial",
       [](auto& name, auto&, auto& value) {
         return Args{"serial", "append", name, "Member", value};
       },
       std::regex("Member\\d+=" + value), 1},
      {"Queue.POF",
       [](auto& name, auto&, auto& value) {
         return Args{"entry", "write", name, value};
       },
       std::regex("--- Entry by CFP Default on " + stamp + "\r\n" + value), 2},
      {"Events.log",
       [](auto& name, auto&, auto& value) {
         return Args{"log", name, value};
       },
       std::regex(stamp + "\\| " + value), 1},
  };
}

// Counts the lines of text, a file that kind appends to, that belong to no whole record of
// it, and adds the token of each whole record to *tokens.
int PartialLines(const std::string& text, const AppendKind& kind, std::set<std::string>* tokens) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  int partial = at < text.size();  // a last line without its line ending
  for (std::size_t i = 0; i < lines.size();) {
    std::string record;
    for (std::size_t j = i; j < i + kind.lines && j < lines.size(); ++j)
      record += (j > i ? "\n" : "") + lines[j];
    std::smatch match;
    if (i + kind.lines <= lines.size() && std::regex_match(record, match, kind.record)) {
      tokens->insert(match[1]);
      i += kind.lines;
    } else {
      ++partial;
      ++i;
    }
  }
  return partial;
}

// per_kind processes for each command that appends a line (set of a new key, serial append,
// entry write, log) append to files on a small tmpfs until it is full. Every line must be
// whole or absent, and every exit status true: 0 only for a line that is there, 3 only for
// one that is not. Needs root to mount the tmpfs; skipped with the reason otherwise.
void FullDisk(int disk_kib, int per_kind) {
  std::vector<AppendKind> kinds = AppendKinds();
  int appenders = static_cast<int>(kinds.size()) * per_kind;
  const std::string what = "full disk (" + std::to_string(disk_kib) + " KiB tmpfs), " +
                           std::to_string(appenders) + " appenders";
  fs::path disk = Host("c/Full");
  fs::create_directories(disk);
  std::string size = "size=" + std::to_string(disk_kib) + "k";
  if (::geteuid() != 0) {
    Row(what, "skipped: mounting a tmpfs needs root");
    return;
  }
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, size.c_str()) != 0) {
    Row(what, std::string("skipped: no tmpfs could be mounted here: ") + std::strerror(errno));
    return;
  }
  // Enough for one appender to fill the disk alone; a run of refusals ends it long before.
  const int most = disk_kib * 1024 / 300 + 1;
  SideBySide(appenders, [&](int p) {
    const AppendKind& kind = kinds[p % kinds.size()];
    std::string name = "C:\\Full\\" + kind.file;
    std::string exits;
    // Refused again and again, the file's last page is full as well as the disk.
    for (int i = 0, refused = 0; i < most && refused < 8; ++i) {
      std::string token = Key("a", p, i);
      int status = Kyt(kind.args(name, token, AppendedValue(token)));
      exits += token + " " + std::to_string(status) + "\n";
      refused = status == 0 ? 0 : refused + 1;
    }
    WriteAll(Findings(p), exits);
  });
  int partial = 0;
  std::set<std::string> written;
  for (const AppendKind& kind : kinds)
    partial += PartialLines(ReadAll(disk / kind.file), kind, &written);
  ::umount2(disk.c_str(), MNT_DETACH);
  int appends = 0, refused = 0, done_absent = 0, refused_there = 0, other = 0;
  for (int p = 0; p < appenders; ++p) {
    std::istringstream exits(ReadAll(Findings(p)));
    std::string token;
    int status;
    while (exits >> token >> status) {
      bool there = written.count(token) > 0;
      ++appends;
      refused += status == 3;
      done_absent += status == 0 && !there;
      refused_there += status == 3 && there;
      other += status != 0 && status != 3;
    }
  }
  Row(what, "partial lines " + std::to_string(partial) + ", exit 0 but no line " +
                std::to_string(done_absent) + ", exit 3 but the line is there " +
                std::to_string(refused_there) + ", other exits " + std::to_string(other) + " (" +
                std::to_string(appends) + " appends, " + std::to_string(refused) +
                " refused with 3)");
}

// A lock holder stopped (SIGSTOP) in the middle of a replace, for longer than the others wait,
// then let go on (SIGCONT): the waiters must change nothing (exit 3) rather than write
// unguarded, since the holder would then finish its replace over their changes. Every exit
// status is checked against the file: an exit 0 whose change is missing is lost, an exit 3
// whose change is there was false.
void StoppedHolders(int stops, int lines) {
  fs::path bank = Host("c/Held");
  std::string content;
  long took_us = LargeBank("c/Held", "C:\\Held", lines, &content);
  constexpr int kWaiters = 4;
  ::setenv("KYT_LOCK_WAIT_MS", "300", 1);
  std::mt19937 random(54321);
  int lost = 0, false_exits = 0, waited_out = 0, holders_lost = 0;
  for (int s = 0; s < stops; ++s) {
    std::string held_value = "holder" + std::to_string(s);
    pid_t holder = StartKyt({"set", "C:\\Held", "Key1", held_value});
    std::this_thread::sleep_for(
        std::chrono::microseconds(took_us / 4 + random() % (took_us / 2 + 1)));
    Signal(holder, SIGSTOP);
    std::vector<pid_t> waiters;
    for (int w = 0; w < kWaiters; ++w) {
      waiters.push_back(StartKyt({"set", "C:\\Held", Key("W", s, w), "done"}));
    }
    std::vector<int> statuses;
    for (pid_t waiter : waiters) statuses.push_back(Finish(waiter));
    Signal(holder, SIGCONT);
    Finish(holder);
    std::map<std::string, std::string> entries = Entries(bank);
    holders_lost += entries["Key1"] != held_value;
    for (int w = 0; w < kWaiters; ++w) {
      bool there = entries[Key("W", s, w)] == "done";
      lost += statuses[w] == 0 && !there;
      false_exits += statuses[w] != 0 && there;
      waited_out += statuses[w] == 3;
    }
  }
  ::unsetenv("KYT_LOCK_WAIT_MS");
  Row("stopped lock holder, " + std::to_string(stops) + " times x " + std::to_string(kWaiters) +
          " waiters",
      "changes lost " + std::to_string(lost) + ", false exit statuses " +
          std::to_string(false_exits) + ", holders' changes lost " + std::to_string(holders_lost) +
          " (" + std::to_string(waited_out) + " waiters refused with 3)");
}

constexpr char kUsage[] = "Usage: stress [--quick] [KYT]\n";

constexpr char kHelp[] =
    "\n"
    "Runs real kyt processes side by side on shared databanks and entry files, some of\n"
    "them killed or stopped, beside a disk that fills up and a program that appends\n"
    "without the lock, and prints one line a row of what got lost, duplicated, cut or\n"
    "misreported; every figure should read 0. Works in a fresh directory under $TMPDIR\n"
    "(or /tmp) and takes minutes. The full-disk row needs root (it mounts a small tmpfs),\n"
    "the FUSE row bindfs. Exits with 1 when some kyt command could not run, 2 for wrong\n"
    "arguments.\n"
    "\n"
    "  --quick  run every row at a small size\n"
    "  --help   print this text\n"
    "\n"
    "KYT is the kyt program to run; without it, the one built beside this program.\n";

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Reads the command line into *quick and kyt_binary; gives what is wrong with it, or "".
std::string ReadArguments(int argc, char** argv, bool* quick) {
  bool named = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--quick") {
      *quick = true;
    } else if (arg.starts_with("-")) {
      return "unknown option " + arg;
    } else if (named) {
      return "more than one KYT: " + kyt_binary + " and " + arg;
    } else {
      kyt_binary = fs::absolute(arg).string();
      named = true;
    }
  }
  if (!IsExecutableFile(kyt_binary)) return "KYT " + kyt_binary + " is not an executable file";
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help") {
      std::printf("%s%s", kUsage, kHelp);
      return 0;
    }
  }
  kyt_binary = KYT_BINARY;
  bool quick = false;
  std::string wrong = ReadArguments(argc, argv, &quick);
  if (!wrong.empty()) {
    std::fprintf(stderr, "stress: %s\n%sstress --help says more.\n", wrong.c_str(), kUsage);
    return 2;
  }
  Sizes sizes = quick ? QuickSizes() : Sizes();
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/kyt-stress.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  root = pattern;
  fs::create_directories(Host("c/Temp"));
  fs::create_directories(Host("home"));
  ::setenv("KYT_DRIVE_C", Host("c").c_str(), 1);
  ::setenv("KYT", "C:\\Temp", 1);
  ::setenv("HOME", Host("home").c_str(), 1);

  Replaces(sizes.replace_procs, sizes.replaces);
  Mixed(sizes.mixed_procs, sizes.mixed_ops);
  SerialAdds(sizes.add_procs, sizes.adds);
  SerialAppends(sizes.append_procs, sizes.appends);
  Queue(sizes.writers, sizes.entries, 1);
  Queue(sizes.writers, sizes.entries, 2);
  Kills(sizes.kills, sizes.kill_lines);
  KilledTakes(sizes.take_kills, sizes.take_entries);
  ReadsBesideTakes(sizes.read_queue, sizes.read_takes, sizes.readers, sizes.reads);
  UnguardedBesideTakes(sizes.unguarded_queue, sizes.unguarded_appends, sizes.unguarded_takers, 0);
  UnguardedBesideTakes(sizes.unguarded_queue, sizes.unguarded_appends, sizes.unguarded_takers,
                       5000);
  Replaces(sizes.crowd_procs, sizes.crowd_replaces);
  StoppedHolders(sizes.stops, sizes.stop_lines);
  FullDisk(sizes.disk_kib, sizes.disk_appenders);
  RemoteReplaces(sizes.remote_procs, sizes.remote_replaces, sizes.remote_readers,
                 sizes.remote_reads);

  int unguarded = 0;
  std::istringstream errors(ReadAll(Host("stderr.log")));
  std::string line;
  while (std::getline(errors, line)) unguarded += line.find("without it") != std::string::npos;
  Row("operations that went on without the lock", std::to_string(unguarded));
  fs::remove_all(root);
  return some_not_run ? 1 : 0;
}
