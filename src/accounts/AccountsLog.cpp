/*
 * Defines the logging category the accounts screens write sign-in events to.
 */
#include "accounts/AccountsLog.h"

Q_LOGGING_CATEGORY(lcAccounts, "tavrin.accounts")
