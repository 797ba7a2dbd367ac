/*
 * One object, made on first use, carries the account signals program-wide.
 */
#include "accounts/AccountEvents.h"

AccountEvents& AccountEvents::instance() {
    static AccountEvents events;
    return events;
}
