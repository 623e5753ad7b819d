# The fake portal at version 4, which takes start folders for opening; every dialog is cancelled.
bash "$1/../../../portal/start_fake.sh" 4 '["cancel"]'
