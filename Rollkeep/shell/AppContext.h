#pragma once

class ActivityManager;
class DatabaseQueue;
class RollManager;
class UserDefaults;

// What every view of the application is handed: the catalogue, the roll
// manager, the shared activity state and the settings. All of them live for
// the whole run.
struct AppContext {
    DatabaseQueue& database;
    RollManager& rollManager;
    ActivityManager& activity;
    UserDefaults& defaults;
};
