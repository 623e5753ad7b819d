# The lines the natives logged, in their order, stamps removed: the silent answers add none.
stamp='^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4} : '
grep -hE "${stamp}(KQ7ViewportCreate : |vp is NULL|viewport is NULL|Viewport is NULL|Deferred mode)" log/*.log | sed -E "s/$stamp//"
