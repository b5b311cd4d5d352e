// The roles of reliability_child, the other processes of the reliability tests. Each role acts on
// one device as the product's programs do, answers on stdout one line at a time and ends with
// "done key=value ..." (exit code 0) or "failed <why>" (exit code 1).
//
//   saver DEVICE INDEX MS          an editor saving for MS ms: under one hold of the file mutex it
//                                  loads, checks the whole store, checks that its last save is
//                                  still there, moves to the next generation of its own two records
//                                  (one of them to the end of the list) and saves
//   runner DEVICE INDEX MS         a runner writing back its event's run state for MS ms with the
//                                  runner's write-back, checking after each that the store holds it
//   engine-loader DEVICE MS        the engine's locked reading of the store for MS ms, checking
//                                  every read
//   calculator DEVICE MS           loads Orlavo.dll and calls CalculateEvents for MS ms, then
//                                  unloads (which waits for the worker's last recalculation)
//   calc-loop DEVICE               the same without end, to be killed ("ready" once loaded)
//   engine DEVICE                  loads Orlavo.dll ("ready"); per stdin line "calc" answers
//                                  "calc <result>"; "quit" unloads and answers "unloaded <ms>"
//   generations DEVICE             saves generation after generation until killed: "start G" after
//                                  its first load, then "saving G" before and "saved G" after each
//                                  save; each cycle holds the file mutex from its load to its save
//   hold DEVICE NAME               takes the named mutex ("held") and keeps it until killed
//   load DEVICE                    one locked load: "loaded <records> <ms>"
//   editor-saver DEVICE MS         the editor as it saves for MS ms: its change listener keeps its
//                                  list in step with the runners' write-backs, and its main thread
//                                  changes saver 0's records in that list (moving one to the end)
//                                  and saves the whole list under the file mutex, over and over
//   editor DEVICE                  the editor's change listener on its shared list ("ready",
//                                  "notice" per change); stdin "list" answers "list uid:count ..."
//   write-backs DEVICE UID ANSWER_MS
//                                  the runner's write-back of UID over and over with that answer
//                                  time-out, "wb <n> <0|1> <ms>" each, until stdin says "stop"
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/locked_store.h"
#include "platform/files/device_root.h"

namespace orlavo::reliability {

// Every wait of a child on the file mutex gives up after this long; far beyond any wait the tests
// expect, far below ctest's patience.
inline constexpr std::uint32_t kChildLockTimeoutMs = 60'000;

struct ChildContext {
    ce::DeviceRoot device;
    LockedStore store;
};

// One line on stdout, written at once so that lines of several threads never mix.
void say(const std::string& line);
// "failed <why>" and the exit code of a failed role.
int fail(const std::string& why);
double msSince(std::chrono::steady_clock::time_point start);

int runSaver(const ChildContext& context, int saver, std::chrono::milliseconds duration);
int runRunner(const ChildContext& context, int runner, std::chrono::milliseconds duration);
int runEngineLoader(const ChildContext& context, std::chrono::milliseconds duration);
int runGenerations(const ChildContext& context);
int runLoad(const ChildContext& context);

int runCalculator(const ChildContext& context, std::chrono::milliseconds duration);
int runCalcLoop(const ChildContext& context);
int runEngine(const ChildContext& context);
int runHold(const ChildContext& context, std::u16string_view mutexName);

int runEditor(const ChildContext& context);
int runEditorSaver(const ChildContext& context, std::chrono::milliseconds duration);
int runWriteBacks(const ChildContext& context, std::uint32_t uid, std::uint32_t answerTimeoutMs);

}  // namespace orlavo::reliability
