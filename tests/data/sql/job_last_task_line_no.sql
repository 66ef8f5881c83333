SELECT max(TaskID), max(LineNo) FROM Task
WHERE JobID=:JobID
