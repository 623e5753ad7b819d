# The taken name's line ends with the source place of the scene that refused it: the line is looked
# for up to there.
grep -ho 'An exception has occurred : KQ7 EXCEPTION(SExceptionItemIdentity): Can not add node named "lamp", an element with the same name already exist!' log/*.log
