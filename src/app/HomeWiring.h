#pragma once

// Connects the home screen's options, cards and destinations to the screens of
// every subsystem. Called once at start-up, before the first window.
void wireHomeTargets();
