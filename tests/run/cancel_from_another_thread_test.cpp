// A cancelTest sent by another thread while the run's try is still working.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "run_fixture.h"

namespace {

class CancelFromAnotherThread : public RunFixture {};

TEST_F(CancelFromAnotherThread, EndsTheRunningTryCanceledAndReleasesTheDevice) {
    struct Case {
        const char* label;
        bool locking;
        const char* retries;
        bool tryPasses;
    };
    const Case cases[] = {
        {"locking, last try", true, "0", true},
        {"locking, retries left", true, "3", false},
        {"not locking", false, "1", false},
    };
    PlainDevice* device = addDevice("mouse0", "Mouse", "Mouse");
    ScriptedTest* test = addTest(device, "pointerTest");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test->tries = 0;
        test->locking = c.locking;
        std::atomic<bool> tryStarted{false};
        std::atomic<bool> cancelAnswered{false};
        // The try waits until the cancel request of the other thread arrives (or was answered
        // without reaching the test, which must not hang the run either).
        test->body = [&](ScriptedTest& t, XmlObject&) {
            tryStarted = true;
            while (!t.cancelRequested && !cancelAnswered) {
                std::this_thread::yield();
            }
            return c.tryPasses;
        };

        bool busySeenByCanceller = false;
        std::string cancelReply;
        std::thread canceller([&] {
            while (!tryStarted) {
                std::this_thread::yield();
            }
            busySeenByCanceller = device->busy;
            cancelReply = component->execute(
                "<cancelTest device=\"mouse0\" test=\"pointerTest\" component=\"comp\"/>");
            cancelAnswered = true;
        });
        const XmlObject reply(component->execute(
            std::string("<runTest device=\"mouse0\" test=\"pointerTest\" component=\"comp\" "
                        "retries=\"") +
            c.retries + "\"/>"));
        canceller.join();

        EXPECT_EQ(reply.getAttribute("currentState", ""), "canceled") << reply.toText();
        EXPECT_EQ(test->tries, 1);  // no further try after the cancel
        EXPECT_EQ(busySeenByCanceller, c.locking);
        EXPECT_FALSE(device->busy);
        const XmlObject cancel(cancelReply);
        EXPECT_EQ(cancel.name, "diagOutput");
        EXPECT_EQ(cancel.getAttribute("status", ""), "Success");
    }
}

}  // namespace
