#include "model/concurrent_prompt.h"

#include <cstdlib>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "model/component_link.h"
#include "model/prompt.h"
#include "model/test.h"
#include "platform/atomic_wait.h"
#include "runtime/text_compare.h"

namespace {

enum Phase : int { pending = 0, answered = 1, abandoned = 2 };

// Asks through the host's callback directly, so that a late answer never returns into a
// component that may have been destroyed meanwhile.
class HostPrompt : public Prompt {
  public:
    std::string exchange(const std::string& eventText) override {
        ComponentLink* component = linkedComponent();
        if (component == nullptr) {
            return "";
        }
        EventCallback callback = component->hostCallback();
        if (callback == nullptr) {
            return component->sendEvent(eventText);  // reports the missing callback
        }
        char* reply = callback(eventText.c_str());
        if (reply == nullptr) {
            return "";
        }
        std::string answer(reply);
        std::free(reply);
        return answer;
    }
};

}  // namespace

// Everything the host's call needs; kept alive by that call for as long as it lasts.
struct ConcurrentPrompt::Exchange {
    HostPrompt prompt;
    std::string question;
    std::vector<std::string> options;
    std::string type;
    std::string width;
    std::string height;
    bool interactive = false;
    std::atomic<int32_t> value{0};
    std::atomic<int> phase{pending};

    void settle(int outcome) {
        int expected = pending;
        phase.compare_exchange_strong(expected, outcome);
        wakeAllWaiters(phase);
    }
};

ConcurrentPrompt::ConcurrentPrompt(Test& askingTest, std::string questionMessage,
                                   std::vector<std::string> questionOptions,
                                   std::string questionType, std::string questionWidth,
                                   std::string questionHeight)
    : test(&askingTest),
      message(std::move(questionMessage)),
      options(std::move(questionOptions)),
      type(std::move(questionType)),
      width(std::move(questionWidth)),
      height(std::move(questionHeight)),
      exchange_(std::make_shared<Exchange>()) {
    setPromptContext(exchange_->prompt, askingTest);
    exchange_->question = questionForTry(message, askingTest.currentTry);
    exchange_->options = options;
    exchange_->type = type;
    exchange_->width = width;
    exchange_->height = height;
    exchange_->interactive = askingTest.interactive;
}

ConcurrentPrompt::~ConcurrentPrompt() {
    exchange_->settle(abandoned);
    // run() only waits for the answer or for the abandonment, so this returns at once.
    if (manager) {
        manager->wait();
    }
}

void ConcurrentPrompt::run() {
    std::shared_ptr<Exchange> shared = exchange_;
    if (!shared->interactive) {
        return;  // a test that may not prompt gets no answer: choice stays 0
    }
    try {
        std::thread([shared] {
            std::string answer;
            try {
                answer = shared->prompt.ask(shared->question, shared->options, shared->type,
                                            shared->width, shared->height);
            } catch (...) {
                answer.clear();  // an event that cannot be sent or an answer that does not parse
            }
            shared->value = leadingDecimal(answer);
            shared->settle(answered);
        }).detach();
    } catch (const std::system_error&) {
        return;
    }
    int phase = shared->phase.load();
    while (phase == pending) {
        waitWhileEqual(shared->phase, pending);
        phase = shared->phase.load();
    }
    if (phase == answered) {
        choice = shared->value.load();
    }
}

std::weak_ptr<const void> ConcurrentPrompt::questionState() const {
    return exchange_;
}
