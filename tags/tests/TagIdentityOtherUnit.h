/*
 * Hands out tag addresses as another translation unit sees them.
 */
#pragma once

const void* makeTagSeenFromOtherUnit();
const void* ratingTagSeenFromOtherUnit();
