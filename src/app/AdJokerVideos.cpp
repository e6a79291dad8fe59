/*
 * Both calls pass straight through to the mediator's static functions with one shared slot number.
 */
#include "app/AdJokerVideos.h"

#include "ads/AdMediator.h"

bool AdJokerVideos::IsRewardedVideoLoaded() { return xol::AdMediator::AdMediator::IsRewardedVideoLoaded(JOKER_VIDEO_SLOT); }

void AdJokerVideos::FetchAsyncRewardedVideo() { xol::AdMediator::AdMediator::FetchAsyncRewardedVideo(JOKER_VIDEO_SLOT); }
