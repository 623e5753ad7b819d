# The fake portal at version 3; dialogs it has no queued answer for are cancelled.
bash "$1/../../../portal/start_fake.sh" 3 '["cancel"]'
