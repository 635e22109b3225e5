#!/bin/sh
# The strip that `cmake --install --strip` and the package use: like Debian's
# dh_strip, it also drops the compiler's .comment and .note sections.
exec strip --remove-section=.comment --remove-section=.note "$@"
