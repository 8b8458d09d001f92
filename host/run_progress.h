#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Progress lines of one run on standard error: "try K of N" as each try starts and, for the
// pointer test, how long its window waits for the presses. The library tells a host when a
// run starts and when a question is asked ("(try #K)"), not when a later try begins: a try
// that has not ended after the window's whole waiting time is taken to be followed by the
// next one.
class RunProgress {
  public:
    // `stages`: the pointer test's steps after its panes, each with a window time of its own.
    RunProgress(std::string test, int tries, int stages = 0);
    ~RunProgress();
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    // The run has started: try 1, unless a try is under way already.
    void runStarted();
    // A question of the run: its text may name the try ("(try #2)"). While the user answers,
    // no try is guessed.
    void questionAsked(const std::string& text);
    void questionAnswered();

  private:
    void startTry(int number);  // with the lock held
    void watch();

    const std::string test;
    const int tries;
    const int stages;
    std::mutex lock;
    std::condition_variable changed;
    int current = 0;
    bool asking = false;
    bool done = false;
    std::chrono::steady_clock::time_point tryStart;
    std::thread watcher;
};

// The number of tries a run gets for a retries text (default 1 retry: 2 tries), 0 when the
// component will refuse the value.
int triesOf(const std::string& retries);
