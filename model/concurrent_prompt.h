#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/thread.h"

class Test;

// A question answered on a thread of its own while the test goes on.
//
// The question (text and context) is taken from the test when the prompt is made, so the
// thread never reaches back into the test. The host's call itself runs on a helper that holds
// only shared state: destroying the prompt while the host has not answered yet neither waits
// for the host nor leaves anything behind that the late answer would touch.
class ConcurrentPrompt : public Thread {
  public:
    std::atomic<int32_t> choice{0};  // valid once done is set
    Test* test;                      // the asking test; not owned, not used by the thread
    std::string message;
    std::vector<std::string> options;
    std::string type;
    std::string width;
    std::string height;

    ConcurrentPrompt(Test& test, std::string message, std::vector<std::string> options,
                     std::string type, std::string width, std::string height);
    ConcurrentPrompt(const ConcurrentPrompt&) = delete;
    ConcurrentPrompt& operator=(const ConcurrentPrompt&) = delete;
    // Abandons an unanswered question and waits for the thread, which then ends at once.
    ~ConcurrentPrompt() override;

    void run() override;

    // Expires once nothing refers to the question any more, a host's late answer included.
    std::weak_ptr<const void> questionState() const;

    struct Exchange;

  private:
    std::shared_ptr<Exchange> exchange_;
};
