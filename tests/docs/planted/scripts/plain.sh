#!/usr/bin/env bash
# Planted: a script without its executable bit.
