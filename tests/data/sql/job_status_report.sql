SELECT J.Priority, J.DueDateEntered, J.DueDate, J.JobName, J.JobID, J.Authorized, J.Completed, J.EstimatedPrice, J.MaximumPrice, J.FixedPrice,
C.CustomerName,
T.LineNo, T.TaskName, T.DueDate TaskDueDate, T.Completed TaskCompleted, T.EstimatedHours,
Sum(TS.Hours) TotalHours
FROM Job J
LEFT OUTER JOIN Customer C ON J.CustomerID = C.CustomerID
LEFT OUTER JOIN Task T ON J.JobID = T.JobID
LEFT OUTER JOIN TimeSht TS ON T.TaskID = TS.TaskID
WHERE (J.Completed <> true)
GROUP BY J.Priority, J.DueDateEntered, J.DueDate, J.JobName, J.JobID, J.Authorized, J.Completed, J.EstimatedPrice, J.MaximumPrice, J.FixedPrice,
C.CustomerName,
T.LineNo, T.TaskName, T.DueDate, T.Completed, T.EstimatedHours
