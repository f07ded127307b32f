#pragma once
// The player's settings: music and effects volumes, mute, shadows, resolution scale, frame
// cap, fullscreen and the chosen language. Kept in the preference store ("MusicVolume",
// "EffectsVolume", "MuteState", "Shadows", "ResolutionScale", "FrameCap", "Fullscreen",
// "ChosenLanguage") and applied to the audio, the renderer, the window and the overlay's
// language at once. The key bindings have their own record (dozer/ControlBindings.h).

#include <string>

struct GameSettings {
    static constexpr int kVolumeSteps = 10;

    int musicVolume = 8;     // in tenths, 0..kVolumeSteps
    int effectsVolume = 10;  // in tenths
    bool muted = false;
    bool shadows = true;
    int resolutionPercent = 100;  // the 3D view drawn at this share of the window: 50, 75 or 100
    int frameCap = -1;            // frames a second at most: -1 the display's rate, 0 none, 30 or 60
    bool fullscreen = false;
    int language = -1;  // -1: the overlay's own choice (the device's); 0 English, 1 Spanish

    // The stored settings; values out of range come back clamped, missing ones at their defaults.
    static GameSettings Load();
    // Stores and writes the preferences file.
    void Save() const;
    // Applies every setting to the running game.
    void Apply() const;
};

// The settings' stored values applied to the running game (each scene's start does this).
void ApplyStoredSettings();
