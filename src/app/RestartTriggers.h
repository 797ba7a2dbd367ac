#pragma once

// Starts the application over at the splash screen after an administrator's
// sign-in and after a logout, as the accounts screens announce them. Called
// once at start-up; calling it again adds nothing.
void restartOnAccountChanges();
