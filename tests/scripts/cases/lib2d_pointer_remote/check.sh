# Every SDL call ran on the main thread, and the NIL window was answered without a message.
grep -hc "SDL call off the main thread" log/*.log
grep -hc "GRSetCursorPos\|getWindowHandle" log/*.log
