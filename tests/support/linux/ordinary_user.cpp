/*
 * Runs a body without root's rights, so that permission checks apply to it. A process that isn't
 * root runs it directly; root forks a child that gives up its rights, and the parent keeps its
 * own.
 */
#include "support/ordinary_user.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "support/linux/forked_child.h"

namespace {

constexpr uid_t kNobodyFallback = 65534;

}  // namespace

void asOrdinaryUser(const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : kNobodyFallback;
    const gid_t gid = nobody != nullptr ? nobody->pw_gid : kNobodyFallback;
    runForkedChild(
        [&] {
            // The user id goes last: after setuid the process may no longer change its groups.
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
                std::_Exit(3);
            }
            body();
            // _Exit flushes nothing, so failure messages would be lost without this.
            std::cout.flush();
            std::fflush(nullptr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        "the body as the user nobody");
}
