#pragma once

// Connects the home screen's options, cards and destinations to the screens of
// every subsystem. Called once at start-up, before the first window.
void wireHomeTargets();

// Keeps the document search index in step with every download that completes. Called once at start-up.
void indexDownloadsAsTheyArrive();
