# Every SDL call of the plugin ran on the main thread.
grep -hc "SDL call off the main thread" log/*.log
