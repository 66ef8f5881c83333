SELECT T.EmployeeID, E.EmployeeName, T.WorkDate, SUM(T.Hours) TotalHours FROM TimeSht T LEFT OUTER JOIN Employee E ON T.EmployeeID = E.EmployeeID
WHERE (T.WorkDate BETWEEN :DateFrom AND :DateTo)
GROUP BY E.EmployeeName, T.EmployeeID, T.WorkDate
