# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the site's audio worklet, speaker-worklet.js, from its source with
# the speaker model's WebAssembly module (speaker_dsp.cpp) put in where the
# source says @SPEAKER_DSP_HEX@, as hexadecimal text: a worklet cannot fetch,
# and one file keeps the worklet and its model of one build.
#
#   cmake -DWASM=speaker-dsp.wasm -DTEMPLATE=speaker-worklet.js -DOUT=site/speaker-worklet.js -P speaker-worklet.cmake
file(READ ${WASM} SPEAKER_DSP_HEX HEX)
configure_file(${TEMPLATE} ${OUT} @ONLY)
