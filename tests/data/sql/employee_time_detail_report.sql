SELECT T.EmployeeID, E.EmployeeName, T.WorkDate, C.CustomerName, J.JobName, T.TaskID, SUM(T.Hours) TotalHours
FROM TimeSht T LEFT OUTER JOIN Employee E ON T.EmployeeID = E.EmployeeID
INNER JOIN Customer C ON T.CustomerID = C.CustomerID
INNER JOIN Job J ON T.JobID = J.JobID
WHERE (T.WorkDate BETWEEN :DateFrom AND :DateTo)
GROUP BY E.EmployeeName, T.EmployeeID, T.WorkDate, C.CustomerName, J.JobName, T.TaskID
