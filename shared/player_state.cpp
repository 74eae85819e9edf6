/*
 * Defines the shared record; constructing it also sets its converter's masks.
 */
#include "shared/player_state.h"

PlayerState playerState;
