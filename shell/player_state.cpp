/*
 * Defines the one playerState object that the shell's code shares.
 */
#include "shell/player_state.h"

PlayerState playerState;
