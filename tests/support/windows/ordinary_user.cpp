#include "support/ordinary_user.h"

bool runningAsRoot() {
    return false;
}

void asOrdinaryUser(const std::function<void()>& body) {
    body();
}
