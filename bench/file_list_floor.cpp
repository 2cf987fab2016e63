// The explorer's floor: a bare program that lists the same folder's files the
// way the explorer must (the platform's enumeration with large fetches,
// leaving out folders, hidden, system and device entries) and sorts them
// the same way (the user's language, ignoring case, through a sort key made
// once per name), then stops. No window: the rows' paint is the explorer's
// own extra, a few rows' worth. The time to the sorted names and the private
// memory per name kept are reported.
//
//   file_list_floor FOLDER
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/measure.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR command_line, int) {
  if (!command_line || !*command_line) return 2;
  PROCESS_MEMORY_COUNTERS_EX counters{};
  auto private_bytes = [&] {
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return static_cast<double>(counters.PagefileUsage);  // private memory; Wine leaves PrivateUsage at 0
  };
  double memory_before = private_bytes();
  double start = bench::NowMs();

  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((std::wstring(command_line) + L"\\*.*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return 1;
  do {
    if (found.dwFileAttributes &
        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE)) {
      continue;
    }
    names.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);

  std::vector<std::string> keys(names.size());
  char key[1024];
  for (size_t i = 0; i < names.size(); ++i) {
    int size = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, names[i].c_str(),
                             static_cast<int>(names[i].size()), reinterpret_cast<wchar_t*>(key), sizeof key, nullptr,
                             nullptr, 0);
    keys[i].assign(key, static_cast<size_t>(size));
  }
  std::vector<unsigned> order(names.size());
  for (unsigned i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) { return keys[a] < keys[b]; });
  keys = {};
  std::vector<std::wstring> sorted;
  sorted.reserve(names.size());
  for (unsigned index : order) sorted.push_back(std::move(names[index]));
  double done = bench::NowMs();

  bench::ResultLine line("file_list_floor");
  line.Add("files", static_cast<long long>(sorted.size()));
  line.Add("rows_ms", done - start);
  line.Add("bytes_per_file", sorted.empty() ? 0.0 : (private_bytes() - memory_before) / static_cast<double>(sorted.size()));
  line.Emit();
  return 0;
}
