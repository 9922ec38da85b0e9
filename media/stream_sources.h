#pragma once

namespace fw {

/// Sets up GStreamer so that what comes from the network leads only to more of the network: every
/// source element a pipeline could make from an address (a demuxer fetching the segments of an HLS
/// playlist does so for each entry) reads http(s) alone. Sources of files, devices, descriptors,
/// data addresses and other protocols leave this process's registry, so a remote playlist naming
/// "file:///…" cannot read a local file. Local files the app plays itself go in as devices
/// (QtAudioBackend). Runs once per process, before the first stream player, on the players'
/// thread (it loads the plugins of the sources it takes away).
void keepStreamsOnTheNetwork();

} // namespace fw
