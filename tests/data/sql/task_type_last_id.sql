SELECT max(TaskTypeID) FROM TaskType
