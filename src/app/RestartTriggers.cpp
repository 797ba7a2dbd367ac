/*
 * Connects account sign-in and logout to the restarter's restart slot.
 */
#include "app/RestartTriggers.h"

#include "accounts/AccountEvents.h"
#include "app/AppRestarter.h"

void restartOnAccountChanges() {
    AccountEvents& events = AccountEvents::instance();
    AppRestarter& restarter = AppRestarter::instance();
    // UniqueConnection makes a repeated call find the existing connection and add none, so each
    // event restarts once.
    QObject::connect(&events, &AccountEvents::signedIn, &restarter, &AppRestarter::restart, Qt::UniqueConnection);
    QObject::connect(&events, &AccountEvents::loggedOut, &restarter, &AppRestarter::restart, Qt::UniqueConnection);
}
