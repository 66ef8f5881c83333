SELECT J.*, C.CustomerName FROM Job J INNER JOIN Customer C ON J.CustomerID = C.CustomerID
WHERE J.Completed <> true
ORDER BY J.Priority, J.DueDateEntered, J.DueDate
