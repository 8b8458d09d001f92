/*
 * Calls the body directly, on the caller's thread and as the current user.
 */
#include "support/ordinary_user.h"

void asOrdinaryUser(const std::function<void()>& body) {
    body();
}
