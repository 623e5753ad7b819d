# The engine's refusals, stamps removed: the taken name's line ends with the source place of the
# scene that refused it, so its start is kept.
stamp='^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4} : '
grep -hE "${stamp}An exception has occurred: " log/*.log | sed -E "s/$stamp//" |
  sed -E 's/^(An exception has occurred: .*already exist!).*/\1/'
