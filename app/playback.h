// SPDX-License-Identifier: MIT
// The flic played by the window's timer, stepped back and forth by the keys, and the
// window's title that names the file and the frame.
#pragma once

#include "commands.h"

constexpr UINT kPlaybackTimer = 1;

// Whether the flic is the picture shown (its Frame item is enabled).
bool FlicShown();
// Space: starts playback from the frame shown, or pauses it.
void TogglePlayback(HWND window);
// Escape, and any command that shows another picture: playback ends, the frame stays.
void StopPlayback(HWND window);
// WM_TIMER of kPlaybackTimer: the next frame, and the timer set for the one after.
void PlayOnTimer(HWND window);

// The next frame, wrapping to the first past the last; false when the flic gives none.
bool StepFlicForward();
// Frame `frame` (from 1), decoded from the flic's start; false when it gives none.
bool ShowFlicFrame(uint16_t frame);
// Left and ',': the frame before, the last one from the first. End: the last frame.
void StepFlicBack();
void ShowLastFlicFrame();

// "NAME - Image File Demo", and for the flic "NAME - frame K of N - Image File Demo".
void ShowPictureTitle();
void ShowFlicTitle();
